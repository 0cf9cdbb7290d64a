#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

// RGBA in [0, 1] (the same type as in Sprite.h).
using Color = glm::vec4;

// 0xRRGGBB (alpha 1), for readable colour constants.
constexpr Color Rgb(uint32_t hex, float alpha = 1.0f) {
    return Color(float((hex >> 16) & 0xff) / 255.0f, float((hex >> 8) & 0xff) / 255.0f,
                 float(hex & 0xff) / 255.0f, alpha);
}

} // namespace engine
