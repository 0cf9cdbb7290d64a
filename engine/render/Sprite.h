#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Enum.h"
#include "engine/core/Resources.h"

namespace engine {

// Colours are linear RGBA in [0, 1].
using Color = glm::vec4;

enum class SpriteShape { Rect, RoundedRect, Circle, Ring, Triangle, Diamond, Arrow, Star };

// A named picture defined in data: a shape filled with a colour, optionally with a glyph
// (one or a few characters, e.g. "$" or a digit) drawn on top. Used by UI images, sprite
// renderers and the inline-sprite tag of texts.
class Sprite : public Asset {
public:
    SpriteShape shape = SpriteShape::Rect;
    Color color{1.0f};
    std::string glyph;
    Color glyphColor{1.0f};
    float cornerRadius = 0.2f; // RoundedRect, as a fraction of the shorter side

    static void Describe(TypeBuilder<Sprite>& t);
};

} // namespace engine

GS_ENUM_TRAITS(engine::SpriteShape, Rect, RoundedRect, Circle, Ring, Triangle, Diamond, Arrow, Star);
