#pragma once

#include <algorithm>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Enum.h"

namespace engine {

// The UI's space is logical pixels: origin at the top left of the screen, x right, y down. Pointer
// events, rectangles, font sizes and ImGui's display all use it; the window maps it to device
// pixels with the framebuffer scale.

// An axis-aligned rectangle [min, max) in logical pixels.
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    static UiRect FromPosSize(glm::vec2 pos, glm::vec2 size) { return {pos, pos + size}; }
    glm::vec2 Size() const { return max - min; }
    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    float Area() const { return std::max(0.0f, Width()) * std::max(0.0f, Height()); }
    // Half-open, so two rectangles that share an edge never both contain a point on it.
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
    UiRect Intersect(const UiRect& o) const {
        UiRect r{glm::max(min, o.min), glm::min(max, o.max)};
        r.max = glm::max(r.max, r.min);
        return r;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

// The logical screen the UI lays out on, process-wide. The window (or a test) sets it; until then
// it is a 720 x 1280 portrait screen drawn 1:1.
class UiScreen {
public:
    // [in] logicalSize       logical pixels [Limits: > 0]
    // [in] framebufferScale  device pixels per logical pixel [Limits: > 0]
    static void Set(glm::vec2 logicalSize, float framebufferScale = 1.0f);
    static glm::vec2 Size();
    static UiRect Rect() { return {glm::vec2(0.0f), Size()}; }
    static float FramebufferScale();
    // Back to 720 x 1280 at scale 1 (tests).
    static void Reset();
};

// Where a text block sits in its rectangle, and how its lines align.
enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// 0, 0.5 or 1 along x and y for an anchor (y down: upper = 0).
inline glm::vec2 AnchorFraction(TextAnchor a) {
    const int i = int(a);
    return {float(i % 3) * 0.5f, float(i / 3) * 0.5f};
}

} // namespace engine

GS_ENUM_TRAITS(engine::TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
               LowerLeft, LowerCenter, LowerRight);
