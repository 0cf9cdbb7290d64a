#pragma once

#include "engine/render/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEventSystem.h"
#include "reactive/AViewModel.h"
#include "reactive/Signals.h"

namespace game {

// A rewarded button: pressed it tints its graphic grey, released it restores it, and a click
// asks the rewarded service for an advertisement. The tap signal reaches the model's `method`
// only once the reward has been earned; a button destroyed before that sends nothing.
class VMRewardedClick : public ASignalEmitter<SignalClick, engine::AGraphic>,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerClickHandler {
public:
    static constexpr engine::Color kPressed{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr engine::Color kReleased{1.0f, 1.0f, 1.0f, 1.0f};

    static void Describe(engine::TypeBuilder<VMRewardedClick>& t);

    void OnPointerDown(const engine::UiPointerData& e) override;
    void OnPointerUp(const engine::UiPointerData& e) override;
    void OnPointerClick(const engine::UiPointerData& e) override;
};

} // namespace game
