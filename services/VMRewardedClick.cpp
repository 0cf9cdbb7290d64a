/*
 * Turns a click into a request to the rewarded service and emits the click signal from the
 * service's callback, not from the tap itself.
 */
#include "services/VMRewardedClick.h"

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "player/IRewarded.h"

GS_REGISTER_TYPE(game::VMRewardedClick)

namespace game {

void VMRewardedClick::Describe(engine::TypeBuilder<VMRewardedClick>& t) {
    t.Base<ASignalEmitter<SignalClick, engine::AGraphic>>();
}

void VMRewardedClick::OnPointerDown(const engine::UiPointerData&) {
    if (engine::AGraphic* g = ComponentRef()) g->SetRendererColor(kPressed);
}

void VMRewardedClick::OnPointerUp(const engine::UiPointerData&) {
    // Release writes opaque white rather than a saved colour, so the graphic's normal renderer
    // colour is expected to be white.
    if (engine::AGraphic* g = ComponentRef()) g->SetRendererColor(kReleased);
}

void VMRewardedClick::OnPointerClick(const engine::UiPointerData&) {
    auto* rewarded = Locator::Resolve<IRewarded>();
    // Without a rewarded service the click ends here and no signal is sent.
    if (!rewarded) return;
    // The reward may come long after the tap, when the button is gone.
    const engine::Ref<VMRewardedClick> self(this);
    rewarded->Show([self] {
        if (VMRewardedClick* button = self.Get()) button->Emit(SignalClick{});
    });
}

} // namespace game
