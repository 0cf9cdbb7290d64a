#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

struct ImDrawList;

namespace engine {

struct ShapeVertex {
    glm::vec2 pos;
    glm::vec2 uv;
    uint32_t col; // packed as ImGui packs it (ImU32); straight alpha
};

// Triangles kept from one build to be drawn again in later frames: on the screen, in their final
// colours, split into runs that each fit a 16-bit index range. The buffers keep their capacity, so
// building again something as large or smaller allocates nothing.
struct ShapeGeometry {
    struct Run {
        uint32_t vertices = 0;
        uint32_t indices = 0;
    };
    std::vector<ShapeVertex> vtx;
    std::vector<uint16_t> idx; // from the first vertex of their run
    std::vector<Run> runs;

    void Clear() {
        vtx.clear();
        idx.clear();
        runs.clear();
    }
    bool Empty() const { return vtx.empty(); }
    // Copies the triangles into `list` with the list's current clip rectangle and texture.
    void AppendTo(ImDrawList& list) const;
};

} // namespace engine
