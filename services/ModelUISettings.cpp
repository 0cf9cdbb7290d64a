/*
 * Exposes two switches that belong to other services and opens the two legal pages. Vibration and
 * Sound look their service up on every call and hand out its own observable, so the window keeps
 * no copy that could drift from it. The tap handlers flip that observable and then save the
 * preferences, while the link handlers go through Open, which leaves the outcome in observables
 * for the window to show.
 */
#include "services/ModelUISettings.h"

#include "engine/platform/AppInfo.h"
#include "engine/platform/OpenLink.h"
#include "engine/prefs/Prefs.h"
#include "foundation/Locator.h"
#include "stacking/ISound.h"
#include "stacking/IVibration.h"

GS_REGISTER_TYPE(game::ModelUISettings)

namespace game {

void ModelUISettings::Describe(engine::TypeBuilder<ModelUISettings>& t) {
    t.Base<ModelBehaviour>()
        .Field("urlTerms", &ModelUISettings::urlTerms)
        .Field("urlPolicy", &ModelUISettings::urlPolicy)
        .Member("Visible", &ModelUISettings::Visible)
        .Member("Version", &ModelUISettings::Version)
        .Member("LinkFailed", &ModelUISettings::LinkFailed)
        .Member("LinkNote", &ModelUISettings::LinkNote)
        .Property<&ModelUISettings::Vibration>("Vibration")
        .Property<&ModelUISettings::Sound>("Sound")
        .Method<&ModelUISettings::BtnHide>("BtnHide")
        .Method<&ModelUISettings::BtnHaptic>("BtnHaptic")
        .Method<&ModelUISettings::BtnSound>("BtnSound")
        .Method<&ModelUISettings::BtnTerms>("BtnTerms")
        .Method<&ModelUISettings::BtnPolicy>("BtnPolicy");
}

void ModelUISettings::OnCreate() {
    Locator::Single<IUISettings>().Attach(this);
    Version.SetValue(std::string(engine::AppInfo::Version()));
}

void ModelUISettings::OnDestroy() {
    Locator::Single<IUISettings>().Detach(this);
}

// Null means that no haptics service is attached at this moment, so callers check before use.
ObservableData<bool>* ModelUISettings::Vibration() const {
    IVibration* vibration = Locator::Resolve<IVibration>();
    return vibration ? &vibration->IsActive() : nullptr;
}

void ModelUISettings::BtnHaptic(SignalClick) {
    ObservableData<bool>* vibration = Vibration();
    if (!vibration) return;
    vibration->SetValue(!vibration->Value());
    // The switch's binding writes the key; a phone may kill the app before a clean exit.
    engine::Prefs::Get().Save();
}

ObservableData<bool>* ModelUISettings::Sound() const {
    ISound* sound = Locator::Resolve<ISound>();
    return sound ? &sound->IsActive() : nullptr;
}

void ModelUISettings::BtnSound(SignalClick) {
    ObservableData<bool>* sound = Sound();
    if (!sound) return;
    // The value changes before Save, otherwise the previous setting would be the one saved.
    sound->SetValue(!sound->Value());
    engine::Prefs::Get().Save();
}

void ModelUISettings::Open(const std::string& url) {
    const bool opened = engine::OpenLink(url);
    // The address is set before the flag, so a view reacting to LinkFailed already finds the
    // address of this tap. A link that opens also clears an earlier failure.
    LinkNote.SetValue(url);
    LinkFailed.SetValue(!opened);
}

void ModelUISettings::BtnTerms(SignalClick) {
    Open(urlTerms);
}
void ModelUISettings::BtnPolicy(SignalClick) {
    Open(urlPolicy);
}

} // namespace game
