#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <imgui/imgui.h>

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiSystem.h"
#include "tests/common/TestWorld.h"

namespace engine {
inline void PrintTo(const UiRect& r, std::ostream* os) {
    *os << "(" << r.min.x << ", " << r.min.y << ")-(" << r.max.x << ", " << r.max.y << ")";
}
} // namespace engine

namespace engine::testing {

// A headless world with a UI system on a 720 x 1280 logical screen that builds its triangles.
class UiFixture : public TestWorld {
protected:
    ~UiFixture() override { UiScreen::Reset(); }

    Object& MakeCanvas(const char* name, int sortOrder = 0, bool raycaster = true) {
        Object& o = Make(name);
        o.AddComponent<Canvas>().sortOrder = sortOrder;
        if (raycaster) o.AddComponent<UiRaycaster>();
        return o;
    }
    // An element pinned to its parent's top left corner at `pos` with `size` (canvas units).
    static RectTransform& Place(Object& o, glm::vec2 pos, glm::vec2 size) {
        auto* rt = o.GetComponent<RectTransform>();
        if (!rt) rt = &o.AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = glm::vec2(0.0f);
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return *rt;
    }
    Object& MakeImage(const char* name, Object& parent, glm::vec2 pos, glm::vec2 size,
                      Color color = Color(1.0f)) {
        Object& o = Make(name, &parent);
        Place(o, pos, size);
        o.AddComponent<Image>().color = color;
        return o;
    }

    static bool Down(glm::vec2 p, int id = 0) {
        return UiEventSystem::HandlePointer({id, UiPointerType::Down, p});
    }
    static bool Move(glm::vec2 p, int id = 0) {
        return UiEventSystem::HandlePointer({id, UiPointerType::Move, p});
    }
    static bool Up(glm::vec2 p, int id = 0) {
        return UiEventSystem::HandlePointer({id, UiPointerType::Up, p});
    }
    bool Tap(glm::vec2 p, int id = 0) {
        const bool a = Down(p, id);
        const bool b = Up(p, id);
        return a && b;
    }

    UiSystem& ui() { return _ui; }

private:
    // Headless, as the tests read the triangles the UI would draw.
    UiSystem& _ui = MakeUi();
    UiSystem& MakeUi() {
        UiScreen::Reset();
        UiSystem& ui = world().System<UiSystem>();
        ui.SetAlwaysBuildGeometry(true);
        return ui;
    }
};

// The triangles of the last rendered frame; those whose centre lies outside their draw command's
// clip rectangle are left out, as the scissor would hide them.
struct DrawnTriangle {
    ImDrawVert v[3];
    ImVec4 clip;
    float Area() const {
        const ImVec2 a = v[0].pos, b = v[1].pos, c = v[2].pos;
        return std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    bool Opaque() const {
        return (v[0].col >> 24) == 255 && (v[1].col >> 24) == 255 && (v[2].col >> 24) == 255;
    }
    bool OfColor(ImU32 rgb) const {
        for (const auto& x : v)
            if ((x.col & 0x00FFFFFFu) != (rgb & 0x00FFFFFFu)) return false;
        return true;
    }
    ImVec2 Centroid() const {
        return {(v[0].pos.x + v[1].pos.x + v[2].pos.x) / 3, (v[0].pos.y + v[1].pos.y + v[2].pos.y) / 3};
    }
};

// The triangles of one draw list.
inline void AppendTriangles(const ImDrawList& dl, std::vector<DrawnTriangle>& out) {
    for (const ImDrawCmd& cmd : dl.CmdBuffer) {
        if (cmd.UserCallback) continue;
        for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
            DrawnTriangle t;
            for (int k = 0; k < 3; ++k)
                t.v[k] = dl.VtxBuffer[int(cmd.VtxOffset + dl.IdxBuffer[int(cmd.IdxOffset + i + k)])];
            t.clip = cmd.ClipRect;
            const ImVec2 c = t.Centroid();
            if (c.x < cmd.ClipRect.x || c.y < cmd.ClipRect.y || c.x > cmd.ClipRect.z || c.y > cmd.ClipRect.w)
                continue;
            out.push_back(t);
        }
    }
}

inline std::vector<DrawnTriangle> DrawnTriangles() {
    std::vector<DrawnTriangle> out;
    ImDrawData* dd = ImGui::GetDrawData();
    if (!dd || !dd->Valid) return out;
    for (int l = 0; l < dd->CmdListsCount; ++l)
        AppendTriangles(*dd->CmdLists[l], out);
    return out;
}

// Area covered by fully opaque triangles of one colour (the interior of shapes; their
// anti-aliasing fringes fade out and are left out).
inline float OpaqueArea(const std::vector<DrawnTriangle>& tris, ImU32 rgb) {
    float a = 0.0f;
    for (const auto& t : tris)
        if (t.Opaque() && t.OfColor(rgb)) a += t.Area();
    return a;
}

// Bounds of the opaque triangles of one colour.
inline UiRect OpaqueBounds(const std::vector<DrawnTriangle>& tris, ImU32 rgb) {
    UiRect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (const auto& t : tris)
        if (t.Opaque() && t.OfColor(rgb))
            for (const auto& v : t.v) {
                r.min = glm::min(r.min, glm::vec2(v.pos.x, v.pos.y));
                r.max = glm::max(r.max, glm::vec2(v.pos.x, v.pos.y));
            }
    return r;
}

} // namespace engine::testing
