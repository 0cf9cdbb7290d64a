#pragma once

#include "reactive/VMImage.h"

namespace game {

// A rewarded button: it tints on press and restores on release like any tappable image, but a
// click asks the rewarded service for an advertisement. The tap signal reaches the model's
// `method` only once the reward has been earned; a button destroyed before that sends nothing.
class VMRewardedClick : public VMImageClick {
public:
    static void Describe(engine::TypeBuilder<VMRewardedClick>& t);

    void OnPointerClick(const engine::UiPointerData& e) override;
};

} // namespace game
