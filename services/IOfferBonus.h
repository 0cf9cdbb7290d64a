#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/render/Sprite.h"

namespace game {

// A modal offer of a bonus: pauses the game until the player accepts or dismisses it.
class IOfferBonus {
public:
    virtual ~IOfferBonus() = default;
    // `onAccept` runs when the accept button is tapped (empty: nothing runs).
    virtual void Show(std::string title, std::shared_ptr<engine::Sprite> icon, std::string buttonText,
                      std::function<void()> onAccept) = 0;
};

} // namespace game
