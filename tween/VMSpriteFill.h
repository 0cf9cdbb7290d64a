#pragma once

#include "engine/render/SpriteRenderer.h"
#include "reactive/AViewModel.h"

namespace game {

// A radial fill of its object's sprite: "_Arc1" of the renderer's own material = the value
// clamped to [0, 1] (or 1 - value with `invert`) times 360 degrees.
class VMSpriteFill : public AViewModel<float, engine::SpriteRenderer> {
public:
    static constexpr const char* kArcKey = "_Arc1";
    bool invert = false;

    static void Describe(engine::TypeBuilder<VMSpriteFill>& t) {
        t.Base<AViewModel<float, engine::SpriteRenderer>>().Field("invert", &VMSpriteFill::invert);
    }

protected:
    void OnValue(const float& value) override;
};

} // namespace game
