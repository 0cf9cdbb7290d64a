/*
 * Builds batches of coloured, textured triangles for sprite shapes and glyphs and hands them to an
 * ImDrawList or a ShapeGeometry. A build runs from Begin through the Add calls to End. Shapes and
 * glyphs pass through AddTriangle or AddQuad, where the clip is applied, then Emit appends them to
 * a buffer that Flush writes out. The transform and the overall alpha are applied only in Flush,
 * so clip planes are compared with positions as the caller gave them, before the mapping to the
 * screen. ShapeGeometry::AppendTo replays a stored build without repeating any of that work.
 */
#include "engine/render/ShapeMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <imgui_internal.h>

namespace engine {

namespace {

// Inner radius of a ring, as a share of the outer one.
constexpr float kRingInner = 0.7f;
// Inner radius of a star's notches, as a share of its points' radius.
constexpr float kStarInner = 0.45f;
// 16-bit indices: leave room for the largest primitive (a clipped triangle fans to 5 vertices).
constexpr size_t kMaxVerticesPerFlush = 65000;

// Positive when v is clockwise from u on a screen with y down: (1,0) and (0,1) give 1.
float Cross(glm::vec2 u, glm::vec2 v) {
    return u.x * v.y - u.y * v.x;
}

ImU32 LerpColor(ImU32 a, ImU32 b, float t) {
    if (a == b) return a;
    ImU32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
        out |= ImU32(ca + (cb - ca) * t + 0.5f) << shift;
    }
    return out;
}

ShapeVertex Lerp(const ShapeVertex& a, const ShapeVertex& b, float t) {
    return {a.pos + (b.pos - a.pos) * t, a.uv + (b.uv - a.uv) * t, LerpColor(a.col, b.col, t)};
}

// Alpha is the top byte, so the shift alone isolates it. An alpha of 200 scaled by 0.5 becomes
// 100, and the colour bits stay as they were.
ImU32 ScaleAlpha(ImU32 c, float k) {
    const ImU32 a = std::min<ImU32>(ImU32(float(c >> IM_COL32_A_SHIFT) * k + 0.5f), 255);
    return (c & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
}

// Where a triangle lies against a convex region: all inside, all outside one edge, or across.
enum class Side { Inside, Outside, Across };
// Outside is reported only when one edge has all three corners beyond it. A triangle lying past a
// corner of the region may still come back as Across; clipping then reduces it to nothing. Points
// exactly on an edge count as inside, as in ClipPoly and ShapeClip::Inside.
Side Classify(const ShapeVertex& a, const ShapeVertex& b, const ShapeVertex& c, const ShapeHalfPlane* planes,
              int n) {
    bool inside = true;
    for (int i = 0; i < n; ++i) {
        const ShapeHalfPlane& h = planes[i];
        const bool ia = glm::dot(h.n, a.pos) + h.d >= 0;
        const bool ib = glm::dot(h.n, b.pos) + h.d >= 0;
        const bool ic = glm::dot(h.n, c.pos) + h.d >= 0;
        if (!ia && !ib && !ic) return Side::Outside;
        inside = inside && ia && ib && ic;
    }
    return inside ? Side::Inside : Side::Across;
}

// Sutherland-Hodgman against one half-plane. [Limits: n <= 6, out holds n + 1]
int ClipPoly(const ShapeVertex* in, int n, const ShapeHalfPlane& h, ShapeVertex* out) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const ShapeVertex& a = in[i];
        const ShapeVertex& b = in[(i + 1) % n];
        const float da = glm::dot(h.n, a.pos) + h.d;
        const float db = glm::dot(h.n, b.pos) + h.d;
        if (da >= 0) out[m++] = a;
        // The signs differ here, so da - db cannot be zero. With da = 3 and db = -1 the new corner
        // lies 3/4 of the way from a to b. Adding it right after a keeps the polygon's winding.
        if ((da >= 0) != (db >= 0)) out[m++] = Lerp(a, b, da / (da - db));
    }
    return m;
}

// Appends points without clearing, so several arcs can form one outline. With y down, angles run
// clockwise from the right: 90 is the bottom, 270 the top.
void Ellipse(std::vector<glm::vec2>& out, glm::vec2 c, glm::vec2 r, int segments, float startDeg,
             float stepDeg) {
    for (int i = 0; i < segments; ++i) {
        const float a = glm::radians(startDeg + stepDeg * float(i));
        out.push_back(c + glm::vec2(std::cos(a) * r.x, std::sin(a) * r.y));
    }
}

// Half the longer side, within limits: a size of 100 gives 50 segments, 40 is raised to 24, and
// anything from 192 up gets 96.
int CircleSegments(glm::vec2 size) {
    return std::clamp(int(std::max(size.x, size.y) * 0.5f), 24, 96);
}

} // namespace

ImU32 PackColor(const glm::vec4& c) {
    const glm::vec4 k = glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
    return IM_COL32(int(k.r), int(k.g), int(k.b), int(k.a));
}

// The regions form a union, each one being the intersection of its half-planes. The empty flag
// rejects everything, whereas zero regions without it means no clipping at all.
bool ShapeClip::Inside(glm::vec2 p) const {
    if (empty) return false;
    if (regions == 0) return true;
    for (int r = 0; r < regions; ++r) {
        bool in = true;
        for (int i = 0; i < planes[r] && in; ++i)
            in = glm::dot(plane[r][i].n, p) + plane[r][i].d >= 0;
        if (in) return true;
    }
    return false;
}

void ShapeMesh::Begin(ShapeGeometry& out, float alpha) {
    // Must come first: the other overload resets the build state and sets _out to null.
    Begin(static_cast<ImDrawList*>(nullptr), alpha);
    out.Clear();
    _out = &out;
}

// Drops the previous transform, clip and leftover triangles, so those are set again after each
// Begin. The fringe, whiteUv and glyphFont settings carry over. A null list is accepted, and Flush
// then discards the triangles unless _out is set.
void ShapeMesh::Begin(ImDrawList* list, float alpha) {
    _list = list;
    _out = nullptr;
    _toScreen = glm::mat3(1.0f);
    _mapped = false;
    _alpha = alpha;
    _clip = nullptr;
    _vtx.clear();
    _idx.clear();
}

// Takes effect at the next Flush for everything still buffered, including shapes added before this
// call, so set it ahead of the first shape. The third component of the result is dropped without a
// divide, so the matrix must be affine.
void ShapeMesh::SetToScreen(const glm::mat3& m) {
    _toScreen = m;
    _mapped = true;
}

void ShapeMesh::End() {
    Flush();
    _list = nullptr;
    _out = nullptr;
    _clip = nullptr;
}

namespace {

// Room for `n` more without reallocating on each small growth: a label whose text changes often
// settles at a capacity it keeps.
template <class T>
void MakeRoom(std::vector<T>& v, size_t n) {
    // With 100 elements in a capacity of 100, adding 20 reserves 120 * 3 / 2 + 16 = 196.
    if (v.size() + n > v.capacity()) v.reserve((v.size() + n) * 3 / 2 + 16);
}

} // namespace

void ShapeMesh::Flush() {
    if (_out && !_vtx.empty()) {
        ShapeGeometry& g = *_out;
        MakeRoom(g.vtx, _vtx.size());
        MakeRoom(g.idx, _idx.size());
        for (const ShapeVertex& v : _vtx) {
            const glm::vec2 p = _mapped ? glm::vec2(_toScreen * glm::vec3(v.pos, 1.0f)) : v.pos;
            g.vtx.push_back({p, v.uv, _alpha >= 1.0f ? v.col : ScaleAlpha(v.col, _alpha)});
        }
        // Indices are copied as they are: they count from the first vertex of this batch, which
        // becomes the first vertex of the run recorded below.
        g.idx.insert(g.idx.end(), _idx.begin(), _idx.end());
        if (g.runs.size() == g.runs.capacity()) g.runs.reserve(g.runs.size() + 2);
        g.runs.push_back({uint32_t(_vtx.size()), uint32_t(_idx.size())});
    }
    // A build into a ShapeGeometry also leaves here, its triangles already copied and _list being
    // null.
    if (!_list || _vtx.empty()) {
        _vtx.clear();
        _idx.clear();
        return;
    }
    ImDrawList& dl = *_list;
    // Reserves exactly these counts and sets the write pointers, so the loops below must fill
    // every index and vertex reserved.
    dl.PrimReserve(int(_idx.size()), int(_vtx.size()));
    // PrimReserve may start a new vertex range; the base index is read after it.
    const ImDrawIdx base = ImDrawIdx(dl._VtxCurrentIdx);
    for (ImDrawIdx i : _idx)
        *dl._IdxWritePtr++ = ImDrawIdx(base + i);
    for (const ShapeVertex& v : _vtx) {
        const glm::vec2 p = _mapped ? glm::vec2(_toScreen * glm::vec3(v.pos, 1.0f)) : v.pos;
        dl._VtxWritePtr->pos = ImVec2(p.x, p.y);
        dl._VtxWritePtr->uv = ImVec2(v.uv.x, v.uv.y);
        dl._VtxWritePtr->col = _alpha >= 1.0f ? v.col : ScaleAlpha(v.col, _alpha);
        ++dl._VtxWritePtr;
    }
    // PrimReserve does not advance this index. Without the addition, the next primitive in the
    // list would point at these vertices.
    dl._VtxCurrentIdx += unsigned(_vtx.size());
    _vtx.clear();
    _idx.clear();
}

void ShapeGeometry::AppendTo(ImDrawList& dl) const {
    // The vertices are copied as raw bytes below, so both layouts must agree. A Dear ImGui
    // configured with 32-bit indices or another vertex layout stops the build here.
    static_assert(sizeof(ImDrawIdx) == sizeof(uint16_t) && sizeof(ImDrawVert) == sizeof(ShapeVertex) &&
                  offsetof(ImDrawVert, uv) == offsetof(ShapeVertex, uv) &&
                  offsetof(ImDrawVert, col) == offsetof(ShapeVertex, col));
    size_t v0 = 0, i0 = 0;
    for (const Run& run : runs) {
        dl.PrimReserve(int(run.indices), int(run.vertices));
        // Read anew for each run, since any PrimReserve may have started a new vertex range.
        // Stored indices are relative to their run and need only this base added.
        const ImDrawIdx base = ImDrawIdx(dl._VtxCurrentIdx);
        for (size_t i = i0; i < i0 + run.indices; ++i)
            *dl._IdxWritePtr++ = ImDrawIdx(base + idx[i]);
        std::memcpy(static_cast<void*>(dl._VtxWritePtr), vtx.data() + v0, run.vertices * sizeof(ShapeVertex));
        dl._VtxWritePtr += run.vertices;
        dl._VtxCurrentIdx += run.vertices;
        v0 += run.vertices;
        i0 += run.indices;
    }
}

// Fans a convex polygon from its first corner: five corners give triangles 0-1-2, 0-2-3 and 0-3-4.
// Fewer than three corners, as clipping can leave, draw nothing.
void ShapeMesh::Emit(const ShapeVertex* poly, int n) {
    if (n < 3) return;
    // Flushing before `first` is read keeps all corners of a polygon in one batch, with indices
    // that fit 16 bits.
    if (_vtx.size() + size_t(n) > kMaxVerticesPerFlush) Flush();
    const ImDrawIdx first = ImDrawIdx(_vtx.size());
    for (int i = 0; i < n; ++i)
        _vtx.push_back(poly[i]);
    for (int i = 1; i + 1 < n; ++i) {
        _idx.push_back(first);
        _idx.push_back(ImDrawIdx(first + i));
        _idx.push_back(ImDrawIdx(first + i + 1));
    }
}

void ShapeMesh::AddTriangle(const ShapeVertex& a, const ShapeVertex& b, const ShapeVertex& c) {
    if (_clip && _clip->empty) return;
    if (!_clip || _clip->regions == 0) {
        const ShapeVertex tri[3] = {a, b, c};
        Emit(tri, 3);
        return;
    }
    // Each region adds its own piece of the triangle. Where regions overlap, that area is drawn
    // more than once, which shows with translucent colours.
    for (int r = 0; r < _clip->regions; ++r) {
        // Most triangles lie wholly on one side; only those across an edge are cut.
        const Side side = Classify(a, b, c, _clip->plane[r], _clip->planes[r]);
        if (side == Side::Outside) continue;
        if (side == Side::Inside) {
            const ShapeVertex tri[3] = {a, b, c};
            Emit(tri, 3);
            continue;
        }
        // Each half-plane adds at most one corner to a convex polygon, so 8 slots hold a triangle
        // cut by up to five planes.
        ShapeVertex bufA[8] = {a, b, c};
        ShapeVertex bufB[8];
        ShapeVertex* cur = bufA;
        ShapeVertex* next = bufB;
        int n = 3;
        for (int i = 0; i < _clip->planes[r] && n >= 3; ++i) {
            n = ClipPoly(cur, n, _clip->plane[r][i], next);
            std::swap(cur, next);
        }
        Emit(cur, n);
    }
}

// The corners must follow each other around the quad. Unclipped it costs four vertices instead of
// six; clipped it is split along the diagonal from a to c, because Classify works on triangles.
void ShapeMesh::AddQuad(const ShapeVertex& a, const ShapeVertex& b, const ShapeVertex& c,
                        const ShapeVertex& d) {
    if (!_clip || _clip->regions == 0) {
        if (_clip && _clip->empty) return;
        const ShapeVertex quad[4] = {a, b, c, d};
        Emit(quad, 4);
        return;
    }
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

void ShapeMesh::AddSolidTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const glm::vec4& col) {
    AddSolid(a, b, c, PackColor(col));
}

// All corners share whiteUv, so the triangle samples a single point of the texture and can sit in
// the same batch as glyphs.
void ShapeMesh::AddSolid(glm::vec2 a, glm::vec2 b, glm::vec2 c, ImU32 col) {
    const glm::vec2 uv(whiteUv.x, whiteUv.y);
    AddTriangle({a, uv, col}, {b, uv, col}, {c, uv, col});
}

// Every outline point must be visible from `centre`, or the triangles would cover area outside the
// shape. The modulo closes the outline, so its first point must not be repeated at the end.
void ShapeMesh::AddFan(glm::vec2 centre, const std::vector<glm::vec2>& outline, ImU32 col) {
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i)
        AddSolid(centre, outline[i], outline[(i + 1) % n], col);
    AddFringe(outline, col, false);
}

// Softens an edge with a band of quads that fade from `col` to zero alpha over `fringe` units. The
// sign of the summed cross products gives the winding, so outlines may run either way round.
// `inward` flips the band to the other side, as the hole of a ring needs.
void ShapeMesh::AddFringe(const std::vector<glm::vec2>& pts, ImU32 col, bool inward) {
    const size_t n = pts.size();
    if (n < 3 || fringe <= 0.0f) return;
    float area = 0.0f;
    for (size_t i = 0; i < n; ++i)
        area += Cross(pts[i], pts[(i + 1) % n]);
    // Outward of a clockwise outline (y down, positive area) is to the left of each edge.
    const float side = (area >= 0.0f ? 1.0f : -1.0f) * (inward ? -1.0f : 1.0f);
    _normals.resize(n);
    auto edgeNormal = [&](size_t i) {
        glm::vec2 e = pts[(i + 1) % n] - pts[i];
        const float len = glm::length(e);
        // Repeated points give a zero-length edge; leaving it at zero avoids a division that would
        // spread NaN into the vertices.
        if (len > 0.0f) e /= len;
        return glm::vec2(e.y, -e.x) * side;
    };
    for (size_t i = 0; i < n; ++i) {
        // The mitred normal at a corner keeps the fringe's width along both edges; capped so
        // sharp points (a star's) do not spike.
        glm::vec2 m = (edgeNormal((i + n - 1) % n) + edgeNormal(i)) * 0.5f;
        const float d2 = glm::dot(m, m);
        // At a right angle the averaged normal is (0.5, -0.5) with d2 = 0.5, so it grows to (1,
        // -1), one full width from both edges. The cap of 4 applies once the outline turns by more
        // than 120 degrees. Normals that cancel out are left near zero.
        if (d2 > 1e-6f) m *= std::min(1.0f / d2, 4.0f);
        _normals[i] = m;
    }
    const glm::vec2 uv(whiteUv.x, whiteUv.y);
    // Keeps the colour and clears only the alpha, so the fade does not darken towards black.
    const ImU32 clear = col & ~IM_COL32_A_MASK;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        AddQuad({pts[i], uv, col}, {pts[j], uv, col}, {pts[j] + _normals[j] * fringe, uv, clear},
                {pts[i] + _normals[i] * fringe, uv, clear});
    }
}

// Draws the shape in the sprite's colour times `tint`, then its glyph on top. A null sprite
// becomes a plain rectangle in the tint colour.
void ShapeMesh::AddSprite(const Sprite* sprite, glm::vec2 min, glm::vec2 max, const glm::vec4& tint) {
    const glm::vec2 size = max - min;
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    glm::vec2 centre;
    AddShape(sprite, min, max, PackColor((sprite ? sprite->color : glm::vec4(1.0f)) * tint), centre);
    if (sprite && !sprite->glyph.empty() && glyphFont) {
        const glm::vec4 gc = sprite->glyphColor * tint;
        const float unit = MeasureGlyphs(glyphFont, 1.0f, sprite->glyph);
        // The glyph takes 62% of the height unless its width would then pass 80% of the box. In a
        // 100 by 100 box, text twice as wide as high is cut from 62 to 40, making it 80 wide.
        float h = size.y * 0.62f;
        if (unit > 0.0f) h = std::min(h, size.x * 0.8f / unit);
        const float w = unit * h;
        AddGlyphs(glyphFont, h, centre - glm::vec2(w, h) * 0.5f, sprite->glyph, gc);
    }
}

// Ignores the sprite's own colour and glyph and fills the silhouette with `col`, which is what
// RichTextLayout::Draw needs for outlines.
void ShapeMesh::AddSpriteShape(const Sprite* sprite, glm::vec2 min, glm::vec2 max, const glm::vec4& col) {
    const glm::vec2 size = max - min;
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    glm::vec2 centre;
    AddShape(sprite, min, max, PackColor(col), centre);
}

// The shape's triangles; `centre` is where its glyph goes.
void ShapeMesh::AddShape(const Sprite* sprite, glm::vec2 min, glm::vec2 max, ImU32 col, glm::vec2& centre) {
    struct {
        glm::vec2 min, max;
    } r{min, max};
    const glm::vec2 size = max - min;
    // A null sprite is always a Rect, so the cases below may read the sprite's fields.
    const SpriteShape shape = sprite ? sprite->shape : SpriteShape::Rect;
    auto at = [&](float u, float v) { return r.min + glm::vec2(u, v) * size; };
    _outline.clear();
    centre = (min + max) * 0.5f;
    switch (shape) {
    case SpriteShape::Rect:
        _outline = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
        break;
    case SpriteShape::RoundedRect: {
        // The radius is a share of the shorter side: 0.25 on a 200 by 40 box gives 10, and the
        // maximum of 0.5 gives fully round ends.
        const float rad = std::clamp(sprite->cornerRadius, 0.0f, 0.5f) * std::min(size.x, size.y);
        if (rad < 0.5f) {
            _outline = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
            break;
        }
        const int seg = std::clamp(int(rad / 3.0f), 3, 12);
        const float step = 90.0f / float(seg);
        const glm::vec2 c[4] = {{r.min.x + rad, r.min.y + rad},
                                {r.max.x - rad, r.min.y + rad},
                                {r.max.x - rad, r.max.y - rad},
                                {r.min.x + rad, r.max.y - rad}};
        // Start angles for the top left, top right, bottom right and bottom left corners. Each arc
        // has seg + 1 points so that it includes both ends, and the straight sides arise from
        // joining one arc to the next.
        static constexpr float kStart[4] = {180.0f, 270.0f, 0.0f, 90.0f};
        for (int k = 0; k < 4; ++k)
            Ellipse(_outline, c[k], glm::vec2(rad), seg + 1, kStart[k], step);
        break;
    }
    case SpriteShape::Circle:
        Ellipse(_outline, centre, size * 0.5f, CircleSegments(size), 0.0f,
                360.0f / float(CircleSegments(size)));
        break;
    case SpriteShape::Ring: {
        const int seg = CircleSegments(size);
        const float step = 360.0f / float(seg);
        Ellipse(_outline, centre, size * 0.5f, seg, 0.0f, step);
        _inner.clear();
        // The same segment count and step as the outer circle, so points with equal index face
        // each other and pair up into quads.
        Ellipse(_inner, centre, size * 0.5f * kRingInner, seg, 0.0f, step);
        const glm::vec2 uv(whiteUv.x, whiteUv.y);
        for (int i = 0; i < seg; ++i) {
            const int j = (i + 1) % seg;
            AddQuad({_outline[size_t(i)], uv, col}, {_outline[size_t(j)], uv, col},
                    {_inner[size_t(j)], uv, col}, {_inner[size_t(i)], uv, col});
        }
        AddFringe(_outline, col, false);
        AddFringe(_inner, col, true);
        // Leaves nothing for the fan after the switch, which would otherwise fill the hole.
        _outline.clear();
        break;
    }
    case SpriteShape::Triangle:
        _outline = {at(0.5f, 0.0f), at(1.0f, 1.0f), at(0.0f, 1.0f)};
        // The centroid, two thirds of the way down, so the glyph sits in the wider part of the
        // triangle.
        centre = at(0.5f, 2.0f / 3.0f);
        break;
    case SpriteShape::Diamond:
        _outline = {at(0.5f, 0.0f), at(1.0f, 0.5f), at(0.5f, 1.0f), at(0.0f, 0.5f)};
        break;
    case SpriteShape::Arrow:
        // Pointing up; every corner is in sight of the centre, so a fan from it fills it.
        _outline = {at(0.5f, 0.0f),  at(1.0f, 0.55f),  at(0.68f, 0.55f), at(0.68f, 1.0f),
                    at(0.32f, 1.0f), at(0.32f, 0.55f), at(0.0f, 0.55f)};
        break;
    case SpriteShape::Star:
        // Ten points 36 degrees apart, starting at the top. Even ones are tips at radius 0.5, odd
        // ones notches at 0.225, both as shares of the box, so a non-square box stretches the
        // star.
        for (int i = 0; i < 10; ++i) {
            const float a = glm::radians(-90.0f + 36.0f * float(i));
            const float k = (i % 2 == 0) ? 0.5f : 0.5f * kStarInner;
            _outline.push_back(at(0.5f + std::cos(a) * k, 0.5f + std::sin(a) * k));
        }
        break;
    }
    if (!_outline.empty()) AddFan(centre, _outline, col);
}

// Sums the advances with the same scale and decoding as AddGlyphs, so that layouts match what is
// drawn. A font with FontSize 13 measured at size 26 doubles each advance. A zero character ends
// the text.
float ShapeMesh::MeasureGlyphs(const ImFont* font, float size, std::string_view text) {
    if (!font || text.empty()) return 0.0f;
    const float k = size / font->FontSize;
    float w = 0.0f;
    const char* s = text.data();
    const char* end = s + text.size();
    while (s < end) {
        unsigned int c = 0;
        const int len = ImTextCharFromUtf8(&c, s, end);
        // Moves at least one byte even if nothing was decoded, so the loop cannot stall.
        s += len > 0 ? len : 1;
        if (c == 0) break;
        w += font->GetCharAdvance(ImWchar(c)) * k;
    }
    return w;
}

// `pos` is the top left of the text line, not its baseline. Returns the distance advanced.
float ShapeMesh::AddGlyphs(ImFont* font, float size, glm::vec2 pos, std::string_view text,
                           const glm::vec4& col) {
    if (!font || text.empty()) return 0.0f;
    const float k = size / font->FontSize;
    const ImU32 packed = PackColor(col);
    float x = pos.x;
    const char* s = text.data();
    const char* end = s + text.size();
    while (s < end) {
        unsigned int c = 0;
        const int len = ImTextCharFromUtf8(&c, s, end);
        s += len > 0 ? len : 1;
        if (c == 0) break;
        const ImFontGlyph* g = font->FindGlyph(ImWchar(c));
        if (!g) continue;
        // Glyphs without pixels, such as a space, add no quad but still move x.
        if (g->Visible) {
            const glm::vec2 p0(x + g->X0 * k, pos.y + g->Y0 * k);
            const glm::vec2 p1(x + g->X1 * k, pos.y + g->Y1 * k);
            AddQuad({p0, {g->U0, g->V0}, packed}, {{p1.x, p0.y}, {g->U1, g->V0}, packed},
                    {p1, {g->U1, g->V1}, packed}, {{p0.x, p1.y}, {g->U0, g->V1}, packed});
        }
        x += g->AdvanceX * k;
    }
    return x - pos.x;
}

} // namespace engine
