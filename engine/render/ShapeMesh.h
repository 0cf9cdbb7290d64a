#pragma once

// Engine-internal: the one triangle builder that 2D drawing goes through (UI elements, world
// texts): sprite shapes, glyphs and plain triangles, written into an ImGui draw list. Includes
// ImGui; only engine sources include this header.

#include <string_view>
#include <vector>

#include <imgui.h>

#include <glm/glm.hpp>

#include "engine/render/ShapeGeometry.h"
#include "engine/render/Sprite.h"

namespace engine {

// Inside when dot(n, p) + d >= 0.
struct ShapeHalfPlane {
    glm::vec2 n{0.0f};
    float d = 0.0f;
};

// A part of the plane that triangles are cut to: the union of up to two convex regions, each the
// intersection of up to two half-planes. No regions and not empty: everything.
struct ShapeClip {
    bool empty = false;
    int regions = 0;
    int planes[2] = {0, 0};
    ShapeHalfPlane plane[2][2];

    bool Inside(glm::vec2 p) const;
};

// Collects triangles in a space of its own and writes them, mapped to the screen, into an ImGui
// draw list. Every primitive owns its vertices, so the buffers can be split anywhere between
// primitives when a 16-bit index range fills up. The buffers keep their capacity: once warm, a
// frame allocates nothing here.
class ShapeMesh {
public:
    // The font of sprites' glyphs, and the atlas's white pixel; set before drawing.
    ImFont* glyphFont = nullptr;
    ImVec2 whiteUv{0.0f, 0.0f};
    // Width of the anti-aliasing fringe, in the mesh's units.
    float fringe = 1.0f;

    // Starts a batch: triangles go to `list`, their alpha times `alpha`, unmapped until
    // SetToScreen.
    void Begin(ImDrawList* list, float alpha = 1.0f);
    // Starts a batch kept in `out` instead (emptied first), to be drawn with out.AppendTo.
    void Begin(ShapeGeometry& out, float alpha = 1.0f);
    // The map from the mesh's space to the screen: p' = m * (p, 1). For the current batch.
    void SetToScreen(const glm::mat3& m);
    // Writes what is left. Begin again for the next batch.
    void End();

    // Triangles added while a clip is set keep only their part inside it.
    void SetClip(const ShapeClip* clip) { _clip = clip; }

    void AddTriangle(const ShapeVertex& a, const ShapeVertex& b, const ShapeVertex& c);
    // Corners in order around the quad.
    void AddQuad(const ShapeVertex& a, const ShapeVertex& b, const ShapeVertex& c, const ShapeVertex& d);
    // A flat-coloured triangle, anti-aliased edges not included.
    void AddSolidTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const glm::vec4& col);

    // A sprite (or, without one, a plain rectangle) over [min, max], its colours times `tint`,
    // with its glyph (in glyphFont) on top.
    void AddSprite(const Sprite* sprite, glm::vec2 min, glm::vec2 max, const glm::vec4& tint);
    // The sprite's shape alone over [min, max], all in `col` (an outline drawn behind it).
    void AddSpriteShape(const Sprite* sprite, glm::vec2 min, glm::vec2 max, const glm::vec4& col);

    // One line of glyphs with its top left at `pos`; `size` is the line height. Returns the
    // advance.
    float AddGlyphs(ImFont* font, float size, glm::vec2 pos, std::string_view text, const glm::vec4& col);
    // The advance of a line of glyphs, as AddGlyphs moves.
    static float MeasureGlyphs(const ImFont* font, float size, std::string_view text);

private:
    void AddShape(const Sprite* sprite, glm::vec2 min, glm::vec2 max, ImU32 col, glm::vec2& centre);
    void AddFan(glm::vec2 centre, const std::vector<glm::vec2>& outline, ImU32 col);
    void AddFringe(const std::vector<glm::vec2>& outline, ImU32 col, bool inward);
    void AddSolid(glm::vec2 a, glm::vec2 b, glm::vec2 c, ImU32 col);
    void Emit(const ShapeVertex* poly, int n);
    void Flush();

    ImDrawList* _list = nullptr;
    ShapeGeometry* _out = nullptr;
    glm::mat3 _toScreen{1.0f};
    bool _mapped = false;
    float _alpha = 1.0f;
    const ShapeClip* _clip = nullptr;
    std::vector<ShapeVertex> _vtx;
    std::vector<ImDrawIdx> _idx;
    std::vector<glm::vec2> _outline, _inner, _normals;
};

// Straight-alpha colour to ImGui's packed form.
ImU32 PackColor(const glm::vec4& c);

} // namespace engine
