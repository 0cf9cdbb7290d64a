#include "services/ModelUIOfferBonus.h"

#include "engine/core/Time.h"
#include "foundation/Locator.h"
#include "stacking/IPlayer.h"

GS_REGISTER_TYPE(game::ModelUIOfferBonus)

namespace game {

void ModelUIOfferBonus::Describe(engine::TypeBuilder<ModelUIOfferBonus>& t) {
    t.Base<ModelBehaviour>()
        .Member("Visible", &ModelUIOfferBonus::Visible)
        .Member("LabelTitle", &ModelUIOfferBonus::LabelTitle)
        .Member("LabelButton", &ModelUIOfferBonus::LabelButton)
        .Member("ImageIcon", &ModelUIOfferBonus::ImageIcon)
        .Member("DismissVisible", &ModelUIOfferBonus::DismissVisible)
        .Member("Shown", &ModelUIOfferBonus::Shown)
        .Method<&ModelUIOfferBonus::BtnAccept>("BtnAccept")
        .Method<&ModelUIOfferBonus::BtnDismiss>("BtnDismiss");
}

void ModelUIOfferBonus::OnCreate() {
    Locator::Single<IOfferBonus>().Attach(this);
}

void ModelUIOfferBonus::OnDestroy() {
    Locator::Single<IOfferBonus>().Detach(this);
    // Nothing else would ever lift the pause once the dialog showing it is gone.
    if (Visible.Value()) engine::Time::Get().SetTimeScale(1.0f);
}

void ModelUIOfferBonus::Show(std::string title, std::shared_ptr<engine::Sprite> icon, std::string buttonText,
                             std::function<void()> onAccept) {
    engine::Time::Get().SetTimeScale(0.0f);
    _onAccept = std::move(onAccept);
    Visible.SetValue(true);
    ImageIcon.SetValue(std::move(icon));
    LabelTitle.SetValue(std::move(title));
    LabelButton.SetValue(std::move(buttonText));
    DismissVisible.SetValue(false);
    Shown.Invoke();
    _show = _show + 1;
    engine::Spawn(Steps(engine::Ref<ModelUIOfferBonus>(this), _show), this);
}

// The waits run on real time, so they go on while the game is paused; an earlier button tap
// does not stop them. A second Show starts its own steps: the first ones then do nothing, so the
// new offer keeps its full grace period.
engine::Task<> ModelUIOfferBonus::Steps(engine::Ref<ModelUIOfferBonus> self, int show) {
    co_await engine::Delay(StopAfterMs, engine::Clock::Unscaled);
    if (ModelUIOfferBonus* dialog = self.Get(); !dialog || dialog->_show != show) co_return;
    if (IPlayer* player = Locator::Resolve<IPlayer>())
        player->OnJoystick(JoystickState{glm::vec2(0.0f), JoystickEvent::Release});
    co_await engine::Delay(DismissAfterMs, engine::Clock::Unscaled);
    if (ModelUIOfferBonus* dialog = self.Get(); dialog && dialog->_show == show)
        dialog->DismissVisible.SetValue(true);
}

void ModelUIOfferBonus::BtnAccept(SignalClick) {
    engine::Time::Get().SetTimeScale(1.0f);
    Visible.SetValue(false);
    if (_onAccept) _onAccept();
}

void ModelUIOfferBonus::BtnDismiss(SignalClick) {
    engine::Time::Get().SetTimeScale(1.0f);
    Visible.SetValue(false);
}

} // namespace game
