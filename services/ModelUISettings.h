#pragma once

#include <string>

#include "progression/IUISettings.h"
#include "reactive/ModelBehaviour.h"
#include "reactive/Signals.h"

namespace game {

// The settings window: the haptics and sound switches, the application's version and the links to the
// terms of use and the privacy policy.
class ModelUISettings : public ModelBehaviour, public IUISettings {
public:
    // Addresses of the two pages (scene settings).
    std::string urlTerms;
    std::string urlPolicy;

    ObservableData<bool> Visible{false};
    // The application's version string.
    ObservableData<std::string> Version;
    // The last link tapped could not be opened here (no browser); LinkNote is its address, for
    // the player to type in.
    ObservableData<bool> LinkFailed{false};
    ObservableData<std::string> LinkNote;
    // The haptics service's switch itself (unbound while no haptics service is attached).
    ObservableData<bool>* Vibration() const;
    // The sound service's switch itself (unbound while no sound service is attached).
    ObservableData<bool>* Sound() const;

    void Show() override {
        LinkFailed.SetValue(false);
        Visible.SetValue(true);
    }
    void Hide() override { Visible.SetValue(false); }

    void BtnHide(SignalClick) { Hide(); }
    // Flips the haptics switch and asks for it to reach disk.
    void BtnHaptic(SignalClick);
    // Flips the sound switch and asks for it to reach disk.
    void BtnSound(SignalClick);
    void BtnTerms(SignalClick);
    void BtnPolicy(SignalClick);

    static void Describe(engine::TypeBuilder<ModelUISettings>& t);

protected:
    void Open(const std::string& url);
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace game
