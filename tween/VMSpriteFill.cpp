/*
 * Turns a bound value into an arc angle on the sprite's material.
 */
#include "tween/VMSpriteFill.h"

#include <algorithm>

GS_REGISTER_TYPE(game::VMSpriteFill)

namespace game {

void VMSpriteFill::OnValue(const float& value) {
    engine::SpriteRenderer* renderer = ComponentRef();
    if (!renderer) return;
    // Inverted, 0.25 becomes 0.75 and gives 270 degrees.
    const float v = invert ? 1.0f - value : value;
    renderer->SetMaterialFloat(kArcKey, std::clamp(v, 0.0f, 1.0f) * 360.0f);
}

} // namespace game
