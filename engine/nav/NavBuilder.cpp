#include "engine/nav/NavBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Tile data

NavTileData::NavTileData(NavTileData&& o) noexcept
    : _data(std::exchange(o._data, nullptr)), _size(std::exchange(o._size, 0)),
      _polyCount(std::exchange(o._polyCount, 0)) {}

NavTileData& NavTileData::operator=(NavTileData&& o) noexcept {
    if (this != &o) {
        if (_data) dtFree(_data);
        _data = std::exchange(o._data, nullptr);
        _size = std::exchange(o._size, 0);
        _polyCount = std::exchange(o._polyCount, 0);
    }
    return *this;
}

NavTileData::~NavTileData() {
    if (_data) dtFree(_data);
}

unsigned char* NavTileData::Release() {
    _size = 0;
    _polyCount = 0;
    return std::exchange(_data, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Geometry helpers

namespace {

std::array<glm::vec3, 8> BoxCorners(const glm::mat4& m, const glm::vec3& center, const glm::vec3& size) {
    const glm::vec3 h = glm::abs(size) * 0.5f;
    std::array<glm::vec3, 8> out{};
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 local =
            center + glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        out[size_t(i)] = glm::vec3(m * glm::vec4(local, 1.0f));
    }
    return out;
}

// Adds the quad a-b-c-d as two triangles whose normals point along `outward`.
void AppendQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                const glm::vec3& outward, std::vector<float>& verts, std::vector<int>& tris) {
    const int base = int(verts.size() / 3);
    for (const glm::vec3& v : {a, b, c, d})
        verts.insert(verts.end(), {v.x, v.y, v.z});
    // Recast takes a triangle's normal as (v1 - v0) x (v2 - v0).
    const bool flip = glm::dot(glm::cross(b - a, c - a), outward) < 0.0f;
    if (flip)
        tris.insert(tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    else
        tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

} // namespace

void AppendNavBox(const glm::mat4& m, const glm::vec3& center, const glm::vec3& size,
                  std::vector<float>& verts, std::vector<int>& tris) {
    const glm::vec3 worldCenter = glm::vec3(m * glm::vec4(center, 1.0f));
    if (size.y <= 0.0f) {
        const auto c = BoxCorners(m, center, glm::vec3(size.x, 0.0f, size.z));
        // A plane is ground: it faces whichever way is more upward.
        glm::vec3 up = glm::cross(c[4] - c[0], c[1] - c[0]);
        if (up.y < 0.0f) up = -up;
        AppendQuad(c[0], c[1], c[5], c[4], up, verts, tris);
        return;
    }
    const auto c = BoxCorners(m, center, size);
    // Faces as corner indices (bit 0: +x, bit 1: +y, bit 2: +z).
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : kFaces) {
        const glm::vec3 faceCenter =
            (c[size_t(f[0])] + c[size_t(f[1])] + c[size_t(f[2])] + c[size_t(f[3])]) * 0.25f;
        AppendQuad(c[size_t(f[0])], c[size_t(f[1])], c[size_t(f[2])], c[size_t(f[3])],
                   faceCenter - worldCenter, verts, tris);
    }
}

NavObstaclePrism MakeNavObstaclePrism(const glm::mat4& m, const glm::vec3& center, const glm::vec3& size) {
    const auto c = BoxCorners(m, center, size);
    NavObstaclePrism p;
    p.minY = c[0].y;
    p.maxY = c[0].y;
    std::array<glm::vec2, 8> pts{};
    for (size_t i = 0; i < 8; ++i) {
        pts[i] = {c[i].x, c[i].z};
        p.minY = std::min(p.minY, c[i].y);
        p.maxY = std::max(p.maxY, c[i].y);
    }
    // Convex hull, monotone chain.
    std::sort(pts.begin(), pts.end(),
              [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::array<glm::vec2, 16> hull{};
    int k = 0;
    for (size_t i = 0; i < 8; ++i) {
        while (k >= 2 && cross(hull[size_t(k - 2)], hull[size_t(k - 1)], pts[i]) <= 1e-6f)
            --k;
        hull[size_t(k++)] = pts[i];
    }
    for (int i = 6, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[size_t(k - 2)], hull[size_t(k - 1)], pts[size_t(i)]) <= 1e-6f)
            --k;
        hull[size_t(k++)] = pts[size_t(i)];
    }
    p.count = std::min(std::max(k - 1, 0), 8);
    for (int i = 0; i < p.count; ++i) {
        p.outline[i * 3 + 0] = hull[size_t(i)].x;
        p.outline[i * 3 + 1] = 0.0f;
        p.outline[i * 3 + 2] = hull[size_t(i)].y;
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// The build

namespace {

struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContoursFree {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// The polygon flag every walkable polygon carries; the default query filter wants a non-zero one.
constexpr unsigned short kWalkableFlag = 1;
constexpr long long kMaxCells = 4096LL * 4096LL;

NavBuildResult Cancelled() {
    NavBuildResult r;
    r.cancelled = true;
    return r;
}

NavBuildResult Fail(std::string why) {
    NavBuildResult r;
    r.error = std::move(why);
    return r;
}

std::string CheckSettings(const NavBuildSettings& s) {
    if (!(s.cellSize > 0.01f) || !(s.cellHeight > 0.01f))
        return "cell size and cell height must be above 0.01";
    if (!(s.agentRadius >= 0.0f) || !(s.agentClimb >= 0.0f) || !(s.minRegionArea >= 0.0f))
        return "agent radius, climb and minimum region area must not be negative";
    if (!(s.agentSlope >= 0.0f && s.agentSlope < 90.0f)) return "agent slope must be in [0, 90)";
    if (std::ceil(s.agentHeight / s.cellHeight) < 3.0f)
        return "agent height must be at least three cell heights";
    if (s.agentRadius / s.cellSize >= 254.0f) return "agent radius is too large for the cell size";
    return {};
}

} // namespace

NavBuildResult BuildNavTile(const NavBuildInput& in, const std::atomic<bool>* cancel) {
    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    const NavBuildSettings& s = in.settings;
    if (std::string why = CheckSettings(s); !why.empty()) return Fail("navigation build settings: " + why);
    const int nv = int(in.verts.size() / 3);
    const int nt = int(in.tris.size() / 3);
    if (nt == 0) return {};

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentClimb / cfg.ch));
    // A radius that is a whole number of cells stays that number (no rounding up on float noise).
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs - 1e-3f));
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = int(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = int(20.0f / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;

    rcCalcBounds(in.verts.data(), nv, cfg.bmin, cfg.bmax);
    for (int axis : {0, 2}) {
        cfg.bmin[axis] = std::max(cfg.bmin[axis], -kNavWorldHalfExtent);
        cfg.bmax[axis] = std::min(cfg.bmax[axis], kNavWorldHalfExtent);
    }
    if (cfg.bmin[0] >= cfg.bmax[0] || cfg.bmin[2] >= cfg.bmax[2]) return {};
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if ((long long)cfg.width * cfg.height > kMaxCells)
        return Fail("navigation build: the walkable area is too large for the cell size");

    rcContext ctx(false);
    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Fail("navigation build: out of memory for the heightfield");
    {
        std::vector<unsigned char> areas(size_t(nt), 0);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.verts.data(), nv, in.tris.data(), nt,
                                areas.data());
        if (!rcRasterizeTriangles(&ctx, in.verts.data(), nv, in.tris.data(), areas.data(), nt, *solid,
                                  cfg.walkableClimb))
            return Fail("navigation build: rasterising the walkable geometry failed");
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    if (cancelled()) return Cancelled();

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return Fail("navigation build: building the compact heightfield failed");
    solid.reset();

    // Obstacles are cut out before erosion, so agents keep their radius from them as from edges.
    // Ground whose headroom reaches into an obstacle is blocked too.
    for (const NavObstaclePrism& o : in.obstacles)
        if (o.count >= 3)
            rcMarkConvexPolyArea(&ctx, o.outline, o.count, o.minY - s.agentHeight, o.maxY, RC_NULL_AREA,
                                 *chf);
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return Fail("navigation build: eroding the walkable area failed");
    if (cancelled()) return Cancelled();

    if (!rcBuildDistanceField(&ctx, *chf))
        return Fail("navigation build: building the distance field failed");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return Fail("navigation build: building regions failed");
    if (cancelled()) return Cancelled();

    std::unique_ptr<rcContourSet, ContoursFree> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return Fail("navigation build: building contours failed");
    std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return Fail("navigation build: building polygons failed");
    cset.reset();
    std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return Fail("navigation build: building the detail mesh failed");
    chf.reset();
    if (cancelled()) return Cancelled();

    if (pmesh->npolys == 0) return {}; // everything is blocked: no mesh
    if (pmesh->npolys > kNavMaxTilePolys) return Fail("navigation build: too many polygons for one tile");
    if (pmesh->nverts >= 0xffff) return Fail("navigation build: too many vertices for one tile");
    for (int i = 0; i < pmesh->npolys; ++i)
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->flags[i] = kWalkableFlag;

    // A voxel column's top lies on the cell boundary above the surface, so flat ground on the grid
    // comes out one cell height high. Lower the tile by that much.
    for (int i = 0; i < dmesh->nverts; ++i)
        dmesh->verts[i * 3 + 1] -= cfg.ch;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.bmin[1] -= cfg.ch;
    params.bmax[1] -= cfg.ch;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    params.tileX = 0;
    params.tileY = 0;
    params.tileLayer = 0;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
        return Fail("navigation build: creating the tile data failed");
    NavBuildResult r;
    r.tile = NavTileData(data, size, pmesh->npolys);
    return r;
}

} // namespace engine
