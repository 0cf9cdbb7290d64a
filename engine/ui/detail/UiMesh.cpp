#include "engine/ui/detail/UiMesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

ShapeHalfPlane Plane(glm::vec2 n, glm::vec2 through) {
    return {n, -glm::dot(n, through)};
}

// The points on the counter-clockwise side of a ray from c along dir (y down: towards smaller
// angles) are outside; keep those at or after the ray's angle.
ShapeHalfPlane After(glm::vec2 c, glm::vec2 dir) {
    return Plane({-dir.y, dir.x}, c);
}
ShapeHalfPlane Before(glm::vec2 c, glm::vec2 dir) {
    return Plane({dir.y, -dir.x}, c);
}

} // namespace

UiFillClip UiFillClip::Make(FillMethod method, float amount, int origin, bool clockwise, const UiRect& r) {
    UiFillClip f;
    if (method == FillMethod::None) return f;
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f) {
        f.empty = true;
        return f;
    }
    if (amount >= 1.0f) return f;
    const glm::vec2 size = r.Size();
    f.regions = 1;
    f.planes[0] = 1;
    switch (method) {
    case FillMethod::Horizontal:
        f.plane[0][0] = origin == 1 ? Plane({1, 0}, {r.max.x - amount * size.x, 0})
                                    : Plane({-1, 0}, {r.min.x + amount * size.x, 0});
        return f;
    case FillMethod::Vertical:
        // Origin 0 is the bottom, which on a y-down screen is max.y.
        f.plane[0][0] = origin == 1 ? Plane({0, -1}, {0, r.min.y + amount * size.y})
                                    : Plane({0, 1}, {0, r.max.y - amount * size.y});
        return f;
    case FillMethod::Radial360: {
        // Angles grow clockwise on screen; origins bottom, right, top, left.
        static constexpr float kOriginDeg[4] = {90.0f, 0.0f, -90.0f, 180.0f};
        const float sweep = amount * 360.0f;
        const float start = kOriginDeg[std::clamp(origin, 0, 3)] - (clockwise ? 0.0f : sweep);
        const glm::vec2 c = r.Center();
        // Directions in the rectangle's own proportions, so a sweep keeps its share of the area.
        auto dir = [&](float deg) {
            const float a = glm::radians(deg);
            return glm::vec2(std::cos(a) * size.x, std::sin(a) * size.y);
        };
        const float firstEnd = std::min(sweep, 180.0f);
        f.planes[0] = 2;
        f.plane[0][0] = After(c, dir(start));
        f.plane[0][1] = Before(c, dir(start + firstEnd));
        if (sweep > 180.0f) {
            f.regions = 2;
            f.planes[1] = 2;
            f.plane[1][0] = After(c, dir(start + 180.0f));
            f.plane[1][1] = Before(c, dir(start + sweep));
        }
        return f;
    }
    case FillMethod::None:
        break;
    }
    return f;
}

void UiMesh::Begin(ImDrawList* list, const UiAffine& toScreen, float alpha) {
    ShapeMesh::Begin(list, alpha);
    Map(toScreen);
}

void UiMesh::Begin(ShapeGeometry& out, const UiAffine& toScreen, float alpha) {
    ShapeMesh::Begin(out, alpha);
    Map(toScreen);
}

void UiMesh::Map(const UiAffine& toScreen) {
    glyphFont = bold;
    if (!toScreen.identity)
        SetToScreen(glm::mat3(toScreen.a, toScreen.b, 0.0f, toScreen.c, toScreen.d, 0.0f, toScreen.tx,
                              toScreen.ty, 1.0f));
}

} // namespace engine
