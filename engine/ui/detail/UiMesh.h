#pragma once

// Engine-internal: the triangle builder the UI draws with, the engine's shape mesh seen in layout
// space. Includes ImGui; only engine/ui sources include this header.

#include <imgui.h>

#include <glm/glm.hpp>

#include "engine/render/ShapeMesh.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace engine {

// The part of a rectangle a fill amount keeps.
struct UiFillClip : ShapeClip {
    static UiFillClip Make(FillMethod method, float amount, int origin, bool clockwise, const UiRect& rect);
};

// Collects an element's triangles in its layout space and writes them, mapped to the screen, into
// an ImGui draw list (see ShapeMesh).
class UiMesh : public ShapeMesh {
public:
    // Fonts, set by the UI system each frame; sprites' glyphs are bold.
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;

    // Starts an element: triangles go to `list` through `toScreen`, their alpha times `alpha`.
    void Begin(ImDrawList* list, const UiAffine& toScreen, float alpha);
    // The same, kept in `out` to be drawn in this and later frames.
    void Begin(ShapeGeometry& out, const UiAffine& toScreen, float alpha);

    // Triangles added while a fill clip is set keep only their part inside it.
    void SetFill(const UiFillClip* fill) { SetClip(fill); }

    // A sprite (or, without one, a plain rectangle) over `rect`, its colours times `tint`.
    void AddSprite(const Sprite* sprite, const UiRect& rect, const glm::vec4& tint) {
        ShapeMesh::AddSprite(sprite, rect.min, rect.max, tint);
    }

private:
    void Map(const UiAffine& toScreen);
};

} // namespace engine
