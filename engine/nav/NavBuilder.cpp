/*
 * Turns triangles and obstacle prisms into Detour navigation mesh tiles. BuildNavTiles checks the
 * settings, lets PlanTiles share the geometry out to tiles, skips tiles whose recorded inputs
 * equal those of the previous build, and runs BuildTile for the others on several threads. The
 * result is a list of tile changes plus the inputs to pass as `previous` next time. AppendNavBox
 * and MakeNavObstaclePrism prepare boxes as input for such a build.
 */
#include "engine/nav/NavBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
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

// The block held so far is freed before the new one is taken; the self check keeps a self-move
// from freeing the data it is about to keep.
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

// Ownership of the block passes to the caller, and the destructor then has nothing to free. Size
// and polygon count are reset too, so read them before calling this.
unsigned char* NavTileData::Release() {
    _size = 0;
    _polyCount = 0;
    return std::exchange(_data, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Geometry helpers

namespace {

// Bits 0, 1 and 2 of a corner's index choose the +x, +y and +z side: corner 5 (binary 101) is +x,
// -y, +z. A negative size gives the same box as its absolute value.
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
    // `verts` is a flat list of floats, so the index of the next vertex is its length divided by
    // three. Boxes can therefore be appended one after another to the same lists.
    const int base = int(verts.size() / 3);
    for (const glm::vec3& v : {a, b, c, d})
        verts.insert(verts.end(), {v.x, v.y, v.z});
    // Recast takes a triangle's normal as (v1 - v0) x (v2 - v0).
    const bool flip = glm::dot(glm::cross(b - a, c - a), outward) < 0.0f;
    // Swapping the last two indices of both triangles reverses their winding, and so their
    // normals. Recast's slope test looks at the normal's y, so ground wound the wrong way would
    // not count as walkable.
    if (flip)
        tris.insert(tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    else
        tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

} // namespace

void AppendNavBox(const glm::mat4& m, const glm::vec3& center, const glm::vec3& size,
                  std::vector<float>& verts, std::vector<int>& tris) {
    // The transformed centre gives each face its outward direction below, which stays right under
    // a mirroring transform, where a fixed winding would turn the faces inside out.
    const glm::vec3 worldCenter = glm::vec3(m * glm::vec4(center, 1.0f));
    if (size.y <= 0.0f) {
        const auto c = BoxCorners(m, center, glm::vec3(size.x, 0.0f, size.z));
        // A plane is ground: it faces whichever way is more upward.
        glm::vec3 up = glm::cross(c[4] - c[0], c[1] - c[0]);
        // Corner 4 minus corner 0 is the local z edge and corner 1 minus corner 0 the x edge; z
        // cross x is +y for an unrotated plane.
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

// Projects the box's eight corners onto the xz-plane and takes their convex hull as the outline,
// with the lowest and highest corner as the height range. A tilted box thus becomes an upright
// prism that encloses it. In the vec2 points, y holds the world z.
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
    // The lower chain holds at most 8 points and the upper pass adds at most 7, so 16 entries are
    // enough.
    std::array<glm::vec2, 16> hull{};
    int k = 0;
    for (size_t i = 0; i < 8; ++i) {
        // Dropping turns that are not clearly to the left removes collinear and repeated points.
        // An upright box projects its top and bottom corners onto the same four places, and each
        // must stay once.
        while (k >= 2 && cross(hull[size_t(k - 2)], hull[size_t(k - 1)], pts[i]) <= 1e-6f)
            --k;
        hull[size_t(k++)] = pts[i];
    }
    // The way back starts at point 6 because point 7 already ends the lower chain; `lower` keeps
    // the loop from popping points of that chain.
    for (int i = 6, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[size_t(k - 2)], hull[size_t(k - 1)], pts[size_t(i)]) <= 1e-6f)
            --k;
        hull[size_t(k++)] = pts[size_t(i)];
    }
    // The chain ends on its first point again, so one entry is dropped. A footprint without area
    // leaves fewer than three points, and PlanTiles skips such an obstacle.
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

// These deleters let unique_ptr free Recast's objects with Recast's own functions on every early
// return from BuildTile.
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

// Counted per thread: tiles built by helper threads do not show up in the caller's count.
thread_local uint64_t tTilesBuilt = 0;

std::string CheckSettings(const NavBuildSettings& s) {
    // Written as negated comparisons so that NaN fails as well.
    if (!(s.cellSize > 0.01f) || !(s.cellHeight > 0.01f))
        return "cell size and cell height must be above 0.01";
    if (!(s.agentRadius >= 0.0f) || !(s.agentClimb >= 0.0f) || !(s.minRegionArea >= 0.0f))
        return "agent radius, climb and minimum region area must not be negative";
    if (!(s.agentSlope >= 0.0f && s.agentSlope < 90.0f)) return "agent slope must be in [0, 90)";
    // Recast needs a walkable height of at least three cells. The rounding up matches BaseConfig,
    // so the value tested is the one the build uses.
    if (std::ceil(s.agentHeight / s.cellHeight) < 3.0f)
        return "agent height must be at least three cell heights";
    if (s.agentRadius / s.cellSize >= 254.0f) return "agent radius is too large for the cell size";
    if (s.tileSize < 16 || s.tileSize > 1024) return "tile size must be in [16, 1024] cells";
    return {};
}

// The Recast settings shared by every tile.
rcConfig BaseConfig(const NavBuildSettings& s) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Height rounds up and climb rounds down, so neither grants the agent more than it has. With
    // cells 0.25 high, a height of 1.9 becomes 8 cells and a climb of 0.4 becomes 1.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentClimb / cfg.ch));
    // A radius that is a whole number of cells stays that number (no rounding up on float noise).
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs - 1e-3f));
    // Recast takes lengths in cells and areas in square cells: with 0.25 m cells, 12 m becomes 48
    // cells and a region area of 2 m² becomes 2 / 0.0625 = 32.
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = int(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = int(20.0f / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    cfg.tileSize = s.tileSize;
    // Each tile sees this many cells of its neighbours, so that erosion and ledges come out the
    // same on both sides of a tile edge.
    cfg.borderSize = cfg.walkableRadius + 3;
    // The grid covers the tile plus the border on both sides: 64 cells with a radius of 2 cells
    // give a border of 5 and a width of 74.
    cfg.width = cfg.tileSize + 2 * cfg.borderSize;
    cfg.height = cfg.width;
    return cfg;
}

// One tile's share of the input: indices into the input's triangles and obstacles.
struct TileWork {
    NavTileCoord coord;
    std::vector<int> tris;
    std::vector<int> obstacles;
    // A flat record of what the tile is built from: settings, coordinate, triangle positions and
    // obstacles. BuildNavTiles compares it with the previous record, so anything new that affects
    // a tile's result must be added here as well.
    NavTileInputs inputs;
    NavTileData data;
    std::string error;
};

// As the settings lead every record, changing one of them rebuilds all tiles. They also make the
// record non-empty, which PlanTiles uses to tell a tile that is already set up.
void PushSettings(const NavBuildSettings& s, const NavTileCoord& c, NavTileInputs& out) {
    out.insert(out.end(), {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight,
                           s.minRegionArea, float(s.tileSize), float(c.x), float(c.y)});
}

// Runs the Recast pipeline over one tile and its border. Empty data when nothing there is
// walkable; `error` says why it failed.
void BuildTile(const NavBuildInput& in, const rcConfig& base, TileWork& w, const std::atomic<bool>* cancel) {
    // Relaxed order is enough because the flag guards no other data. A cancelled tile returns with
    // neither data nor error, so the flag has to stay set until BuildNavTiles has checked it after
    // the join.
    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    auto fail = [&w](const char* what) {
        w.error = std::string("navigation build: ") + what + " (tile " + std::to_string(w.coord.x) + ", " +
                  std::to_string(w.coord.y) + ")";
    };
    ++tTilesBuilt;
    const NavBuildSettings& s = in.settings;
    rcConfig cfg = base;
    const float tw = s.TileWidth();
    const float pad = float(cfg.borderSize) * cfg.cs;
    // With tiles 16 m wide and a 1 m border, tile 2 spans 31 to 49.
    cfg.bmin[0] = float(w.coord.x) * tw - pad;
    cfg.bmin[2] = float(w.coord.y) * tw - pad;
    cfg.bmax[0] = float(w.coord.x + 1) * tw + pad;
    cfg.bmax[2] = float(w.coord.y + 1) * tw + pad;
    // Heights are measured from a multiple of the cell height, so that every tile puts the same
    // ground at the same height.
    float minY = std::numeric_limits<float>::max(), maxY = std::numeric_limits<float>::lowest();
    // PlanTiles gives each tile at least one triangle, so both limits get real values here.
    for (int t : w.tris)
        for (int k = 0; k < 3; ++k) {
            const float y = in.verts[size_t(in.tris[size_t(t * 3 + k)]) * 3 + 1];
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    // Floor also rounds down below zero: ground at -0.3 with 0.2 cells starts at -0.4. The next
    // line keeps flat ground from giving a box without height.
    cfg.bmin[1] = std::floor(minY / cfg.ch) * cfg.ch;
    cfg.bmax[1] = std::max(maxY, cfg.bmin[1] + cfg.ch);

    rcContext ctx(false);
    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("out of memory for the heightfield");
    {
        const int nv = int(in.verts.size() / 3);
        // Only the index triples are copied; they still refer to the shared vertex list, which is
        // passed whole.
        std::vector<int> tris;
        tris.reserve(w.tris.size() * 3);
        for (int t : w.tris)
            tris.insert(tris.end(), in.tris.begin() + t * 3, in.tris.begin() + t * 3 + 3);
        const int nt = int(w.tris.size());
        // Areas start as zero, Recast's null area, and only triangles within the slope limit are
        // marked. Steeper ones are still rasterised, so walls block and take up headroom.
        std::vector<unsigned char> areas(size_t(nt), 0);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.verts.data(), nv, tris.data(), nt,
                                areas.data());
        if (!rcRasterizeTriangles(&ctx, in.verts.data(), nv, tris.data(), areas.data(), nt, *solid,
                                  cfg.walkableClimb))
            return fail("rasterising the walkable geometry failed");
    }
    // This filter can make spans walkable again, while the next two only take walkability away, so
    // it has to come first.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    if (cancelled()) return;

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("building the compact heightfield failed");
    // Released early to keep the peak memory of several tiles built at once down.
    solid.reset();
    if (chf->spanCount == 0) return; // nothing walkable here

    // Obstacles are cut out before erosion, so agents keep their radius from them as from edges.
    // Ground whose headroom reaches into an obstacle is blocked too.
    for (int i : w.obstacles) {
        const NavObstaclePrism& o = in.obstacles[size_t(i)];
        // Lowering the bottom by the agent's height catches floors beneath the obstacle: one from
        // y 1 to 3 with a 2 m agent blocks ground between -1 and 3.
        rcMarkConvexPolyArea(&ctx, o.outline, o.count, o.minY - s.agentHeight, o.maxY, RC_NULL_AREA, *chf);
    }
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return fail("eroding the walkable area failed");
    if (cancelled()) return;

    // Layer regions need no distance field, so none is built beforehand. The border cells get no
    // polygons; they belong to the neighbouring tiles.
    if (!rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea))
        return fail("building regions failed");
    if (cancelled()) return;

    std::unique_ptr<rcContourSet, ContoursFree> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("building contours failed");
    // Returning without an error leaves the data empty, which BuildNavTiles reports as a tile with
    // nothing in it.
    if (cset->nconts == 0) return;
    std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return fail("building polygons failed");
    cset.reset();
    if (pmesh->npolys == 0) return; // everything is blocked here
    std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("building the detail mesh failed");
    // The detail mesh samples its heights from the compact heightfield, so this cannot be freed
    // any earlier.
    chf.reset();
    if (cancelled()) return;

    if (pmesh->npolys > kNavMaxTilePolys) return fail("too many polygons for one tile");
    // Vertex indices are 16-bit, and Recast reserves 0xffff for "no vertex".
    if (pmesh->nverts >= 0xffff) return fail("too many vertices for one tile");
    for (int i = 0; i < pmesh->npolys; ++i)
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->flags[i] = kWalkableFlag;

    // A voxel column's top lies on the cell boundary above the surface, so flat ground on the grid
    // comes out one cell height high. Lower the tile by that much.
    for (int i = 0; i < dmesh->nverts; ++i)
        dmesh->verts[i * 3 + 1] -= cfg.ch;

    // The parameters only point into the two meshes. dtCreateNavMeshData copies what it needs into
    // its own block, so the meshes may be freed on return.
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
    // Detour takes the agent's sizes in metres here, not the cell counts held in `cfg`.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    // Polygon vertices are stored as cells above bmin, so lowering the bounds lowers them. Detail
    // vertices are in world units and were lowered one by one above; both must move by the same
    // amount.
    params.bmin[1] -= cfg.ch;
    params.bmax[1] -= cfg.ch;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    params.tileX = w.coord.x;
    params.tileY = w.coord.y;
    params.tileLayer = 0;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return fail("creating the tile data failed");
    w.data = NavTileData(data, size, pmesh->npolys);
}

// Shares the triangles and obstacles out to the tiles whose area (border included) they reach.
std::vector<TileWork> PlanTiles(const NavBuildInput& in, const rcConfig& cfg, std::string& error) {
    const NavBuildSettings& s = in.settings;
    const float tw = s.TileWidth();
    const float pad = float(cfg.borderSize) * cfg.cs;
    // Used for x and z alike; it also bounds the tile numbers before they are converted to int.
    auto clampX = [](float v) { return std::clamp(v, -kNavWorldHalfExtent, kNavWorldHalfExtent); };
    // The tiles a box in the xz-plane reaches (their borders of `margin` metres included); false
    // when it lies outside the world.
    auto range = [&](float x0, float z0, float x1, float z1, float margin, int r[4]) {
        x0 = clampX(x0 - margin), z0 = clampX(z0 - margin), x1 = clampX(x1 + margin),
        z1 = clampX(z1 + margin);
        // The range is inclusive, as first x, first z, last x, last z. The ceil minus one keeps a
        // box that ends exactly on an edge out of the next tile: with 16 m tiles, 16 to 32 gives
        // only tile 1.
        r[0] = int(std::floor(x0 / tw)), r[1] = int(std::floor(z0 / tw));
        r[2] = int(std::ceil(x1 / tw)) - 1, r[3] = int(std::ceil(z1 / tw)) - 1;
        // A box wholly beyond the limit is clamped to a single value on that axis, so the
        // comparison fails.
        return x0 < x1 && z0 < z1;
    };
    // The map's coordinate order carries over to the returned vector, and BuildNavTiles relies on
    // it for its binary search.
    std::map<NavTileCoord, TileWork> tiles;
    const int nt = int(in.tris.size() / 3);
    auto bounds = [&](int t, float& x0, float& z0, float& x1, float& z1) {
        const float* v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = &in.verts[size_t(in.tris[size_t(t * 3 + k)]) * 3];
        x0 = std::min({v[0][0], v[1][0], v[2][0]}), x1 = std::max({v[0][0], v[1][0], v[2][0]});
        z0 = std::min({v[0][2], v[1][2], v[2][2]}), z1 = std::max({v[0][2], v[1][2], v[2][2]});
        // A triangle standing on edge (a wall's side) has no extent to speak of: it still counts.
        x1 = std::max(x1, x0 + 1e-4f), z1 = std::max(z1, z0 + 1e-4f);
    };
    // A tile is made where there is ground inside it; ground that only reaches into its border
    // makes no polygons of its own.
    for (int t = 0; t < nt; ++t) {
        float x0, z0, x1, z1;
        bounds(t, x0, z0, x1, z1);
        int r[4];
        if (!range(x0, z0, x1, z1, 0.0f, r)) continue;
        for (int ty = r[1]; ty <= r[3]; ++ty)
            for (int tx = r[0]; tx <= r[2]; ++tx) {
                TileWork& w = tiles[{tx, ty}];
                if (!w.inputs.empty()) continue;
                // Checked after the lookup has inserted the new tile, so exactly kNavMaxTiles
                // tiles are still accepted.
                if (tiles.size() > size_t(kNavMaxTiles)) {
                    error = "navigation build: the walkable area needs more than " +
                            std::to_string(kNavMaxTiles) + " tiles";
                    return {};
                }
                w.coord = {tx, ty};
                PushSettings(s, w.coord, w.inputs);
            }
    }
    // A second pass, because a triangle may reach into the border of a tile that only a later
    // triangle creates.
    for (int t = 0; t < nt; ++t) {
        float x0, z0, x1, z1;
        bounds(t, x0, z0, x1, z1);
        int r[4];
        if (!range(x0, z0, x1, z1, pad, r)) continue;
        for (int ty = r[1]; ty <= r[3]; ++ty)
            for (int tx = r[0]; tx <= r[2]; ++tx) {
                auto at = tiles.find({tx, ty});
                if (at == tiles.end()) continue;
                TileWork& w = at->second;
                w.tris.push_back(t);
                for (int k = 0; k < 3; ++k) {
                    // Positions are recorded instead of indices, so renumbering the vertices
                    // elsewhere in the input does not make this tile look changed.
                    const float* v = &in.verts[size_t(in.tris[size_t(t * 3 + k)]) * 3];
                    w.inputs.insert(w.inputs.end(), v, v + 3);
                }
            }
    }
    for (int i = 0; i < int(in.obstacles.size()); ++i) {
        const NavObstaclePrism& o = in.obstacles[size_t(i)];
        if (o.count < 3) continue;
        float x0 = o.outline[0], x1 = x0, z0 = o.outline[2], z1 = z0;
        for (int k = 1; k < o.count; ++k) {
            x0 = std::min(x0, o.outline[k * 3]), x1 = std::max(x1, o.outline[k * 3]);
            z0 = std::min(z0, o.outline[k * 3 + 2]), z1 = std::max(z1, o.outline[k * 3 + 2]);
        }
        int r[4];
        if (!range(x0, z0, x1, z1, pad, r)) continue;
        for (int ty = r[1]; ty <= r[3]; ++ty)
            for (int tx = r[0]; tx <= r[2]; ++tx) {
                auto at = tiles.find({tx, ty});
                if (at == tiles.end()) continue; // nothing walkable to carve there
                TileWork& w = at->second;
                w.obstacles.push_back(i);
                // An obstacle that moves changes the records of the tiles it leaves and of those
                // it enters, so both get rebuilt.
                w.inputs.insert(w.inputs.end(), {float(o.count), o.minY, o.maxY});
                for (int k = 0; k < o.count; ++k)
                    w.inputs.insert(w.inputs.end(), {o.outline[k * 3], o.outline[k * 3 + 2]});
            }
    }
    std::vector<TileWork> out;
    out.reserve(tiles.size());
    for (auto& [coord, w] : tiles)
        out.push_back(std::move(w));
    return out;
}

} // namespace

uint64_t NavTilesBuiltOnThisThread() {
    return tTilesBuilt;
}

// Without `previous` every planned tile is built. `threads` includes the calling thread. On an
// error or a cancel the result carries no changes, and result.inputs is assigned only on success.
NavBuildResult BuildNavTiles(const NavBuildInput& in, const NavTileInputMap* previous,
                             const std::atomic<bool>* cancel, int threads) {
    NavBuildResult result;
    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    const NavBuildSettings& s = in.settings;
    if (std::string why = CheckSettings(s); !why.empty()) {
        result.error = "navigation build settings: " + why;
        return result;
    }
    result.tileWidth = s.TileWidth();
    const rcConfig cfg = BaseConfig(s);
    std::vector<TileWork> tiles = PlanTiles(in, cfg, result.error);
    if (!result.error.empty()) return result;

    // Only tiles whose inputs changed are built again.
    std::vector<TileWork*> todo;
    for (TileWork& w : tiles) {
        if (previous) {
            auto at = previous->find(w.coord);
            // The match is exact, float by float and in order, so listing the same triangles in
            // another order also causes a rebuild.
            if (at != previous->end() && at->second == w.inputs) continue;
        }
        todo.push_back(&w);
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic counter hands each index to one thread, so a TileWork is written by a single
        // thread and needs no lock.
        for (size_t i = next++; i < todo.size() && !cancelled(); i = next++)
            BuildTile(in, cfg, *todo[i], cancel);
    };
    std::vector<std::thread> helpers;
    // The caller works too, so one helper fewer is needed than there are threads or tiles: 4
    // threads and 3 tiles start 2 helpers.
    const size_t helperCount = std::min(size_t(std::max(threads, 1) - 1), todo.empty() ? 0 : todo.size() - 1);
    for (size_t i = 0; i < helperCount; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers)
        t.join();
    // Must come before the results are read: an unfinished tile has no data and no error, and
    // would pass for one with nothing walkable.
    if (cancelled()) {
        result.cancelled = true;
        return result;
    }
    result.tilesBuilt = int(todo.size());

    auto inputs = std::make_shared<NavTileInputMap>();
    // Errors are reported in coordinate order, whichever thread failed first. Changes gathered so
    // far are dropped, so a build is delivered whole or not at all.
    for (TileWork* w : todo) {
        if (!w->error.empty()) {
            result.error = w->error;
            result.changes.clear();
            return result;
        }
        result.changes.push_back({w->coord, std::move(w->data)});
    }
    // Tiles that had inputs and have none now go.
    if (previous)
        for (const auto& [coord, unused] : *previous) {
            // `tiles` is in coordinate order.
            auto at = std::lower_bound(tiles.begin(), tiles.end(), coord,
                                       [](const TileWork& w, const NavTileCoord& c) { return w.coord < c; });
            // Empty data stands for a tile that is to go.
            if (at == tiles.end() || at->coord != coord) result.changes.push_back({coord, NavTileData{}});
        }
    // Skipped tiles are recorded along with the rebuilt ones, otherwise the next build would not
    // find them and would build them again.
    for (TileWork& w : tiles)
        inputs->emplace(w.coord, std::move(w.inputs));
    result.inputs = std::move(inputs);
    return result;
}

} // namespace engine
