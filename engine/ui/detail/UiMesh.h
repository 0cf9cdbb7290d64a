#pragma once

// Engine-internal: the triangle builder the UI draws with. Includes ImGui; only engine/ui sources
// include this header.

#include <string_view>
#include <vector>

#include <imgui.h>

#include <glm/glm.hpp>

#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace engine {

struct UiVtx {
    glm::vec2 pos;
    glm::vec2 uv;
    ImU32 col; // straight alpha
};

// Inside when dot(n, p) + d >= 0.
struct UiHalfPlane {
    glm::vec2 n{0.0f};
    float d = 0.0f;
};

// The part of a rectangle a fill amount keeps: the union of up to two convex regions, each the
// intersection of up to two half-planes. No regions and not empty: everything.
struct UiFillClip {
    bool empty = false;
    int regions = 0;
    int planes[2] = {0, 0};
    UiHalfPlane plane[2][2];

    static UiFillClip Make(FillMethod method, float amount, int origin, bool clockwise, const UiRect& rect);
    bool Inside(glm::vec2 p) const;
};

// Collects triangles in an element's layout space and writes them, mapped to the screen, into an
// ImGui draw list. Every primitive owns its vertices, so the buffers can be split anywhere between
// primitives when a 16-bit index range fills up. The buffers keep their capacity: once warm, a
// frame allocates nothing here.
class UiMesh {
public:
    // Fonts and the atlas's white pixel, set by the UI system each frame.
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;
    ImVec2 whiteUv{0.0f, 0.0f};
    // Width of the anti-aliasing fringe, logical pixels.
    float fringe = 1.0f;

    // Starts an element: triangles go to `list` through `toScreen`, their alpha times `alpha`.
    void Begin(ImDrawList* list, const UiAffine& toScreen, float alpha);
    // Writes what is left. Begin again for the next element.
    void End();

    // Triangles added while a fill clip is set keep only their part inside it.
    void SetFill(const UiFillClip* fill) { _fill = fill; }

    void AddTriangle(const UiVtx& a, const UiVtx& b, const UiVtx& c);
    // Corners in order around the quad.
    void AddQuad(const UiVtx& a, const UiVtx& b, const UiVtx& c, const UiVtx& d);
    // A flat-coloured triangle, anti-aliased edges not included.
    void AddSolidTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const glm::vec4& col);

    // A sprite (or, without one, a plain rectangle) over `rect`, its colours times `tint`.
    void AddSprite(const Sprite* sprite, const UiRect& rect, const glm::vec4& tint);

    // One line of glyphs with its top left at `pos`; `size` is the line height in logical pixels.
    // Returns the advance.
    float AddGlyphs(ImFont* font, float size, glm::vec2 pos, std::string_view text, const glm::vec4& col);
    static float MeasureGlyphs(const ImFont* font, float size, std::string_view text);

private:
    void AddFan(glm::vec2 centre, const std::vector<glm::vec2>& outline, ImU32 col);
    void AddFringe(const std::vector<glm::vec2>& outline, ImU32 col, bool inward);
    void AddSolid(glm::vec2 a, glm::vec2 b, glm::vec2 c, ImU32 col);
    void Emit(const UiVtx* poly, int n);
    void Flush();

    ImDrawList* _list = nullptr;
    UiAffine _toScreen;
    float _alpha = 1.0f;
    const UiFillClip* _fill = nullptr;
    std::vector<UiVtx> _vtx;
    std::vector<ImDrawIdx> _idx;
    std::vector<glm::vec2> _outline, _inner, _normals;
};

// Straight-alpha colour to ImGui's packed form.
ImU32 PackColor(const glm::vec4& c);

} // namespace engine
