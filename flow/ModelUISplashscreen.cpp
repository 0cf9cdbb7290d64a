/*
 * Offers itself as the splash service while it exists and drives the observable values of the
 * splash view. Show sets the message, starts the bar if the splash was hidden, and returns to its
 * awaiter after a short delay.
 */
#include "flow/ModelUISplashscreen.h"

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::ModelUISplashscreen)

namespace game {

void ModelUISplashscreen::Describe(engine::TypeBuilder<ModelUISplashscreen>& t) {
    t.Base<ModelBehaviour>()
        .Member("Visible", &ModelUISplashscreen::Visible)
        .Member("Message", &ModelUISplashscreen::Message)
        .Member("Progress", &ModelUISplashscreen::Progress);
}

void ModelUISplashscreen::OnCreate() { Locator::Single<ISplashscreen>().Attach(this); }

void ModelUISplashscreen::OnDestroy() {
    // The tween writes through a raw pointer to Progress, so it must not outlive this object.
    _fill.Clear();
    Locator::Single<ISplashscreen>().Detach(this);
}

engine::Task<> ModelUISplashscreen::Show(std::string label) {
    Message.SetValue(std::move(label));
    // A second Show while visible changes only the message, and the bar runs on without jumping
    // back.
    if (!Visible.Value()) {
        Visible.SetValue(true);
        Progress.SetValue(0.0f);
        _fill.Clear();
        ObservableData<float>* progress = &Progress;
        _fill = EZ::Spawn().Tween(5.0f, [progress](EZData d) { progress->SetValue(d.QuadOut()); });
    }
    co_await engine::Delay(200, engine::Clock::Unscaled);
}

} // namespace game
