#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transient.h"

namespace engine {
class Object;
class Sprite;
class SpriteRenderer;
class WorldText;
} // namespace engine

namespace game {

// The floating sign above a converter's shelf: the icon of what to bring while the shelf is
// empty, then "stored/most".
class ConvertorBubble : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> IconSmall;
    engine::Ref<engine::SpriteRenderer> IconLarge;
    engine::Ref<engine::WorldText> Text;
    // Shown with the count, and with the icon of what to bring.
    engine::Ref<engine::Object> ToolTipCount;
    engine::Ref<engine::Object> ToolTipIcon;

    // Set by the converter before each CheckPosition.
    engine::Transient<int> Current;
    engine::Transient<int, 1> MaxCount;

    // Both icons show `sprite`.
    void SetIcon(const std::shared_ptr<engine::Sprite>& sprite);
    // Shows the icon while Current <= 0, else the count "Current/MaxCount" unless `noCounter`
    // (hidden once Current exceeds MaxCount); answers whether either part is shown. Writes the
    // text only when it changes.
    bool CheckPosition(bool noCounter);

    static void Describe(engine::TypeBuilder<ConvertorBubble>& t);
};

} // namespace game
