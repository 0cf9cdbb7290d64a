#pragma once

// Engine-internal: the navigation build over a snapshot of the scene's geometry. The build runs on
// any thread; it reads only its input.

#include <atomic>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// How the walkable area is shaped for the agents that use it (world units, degrees).
struct NavBuildSettings {
    float agentRadius = 0.5f;   // clearance kept from edges and obstacles [Limit: >= 0]
    float agentHeight = 2.0f;   // headroom needed [Limit: >= 3 * cellHeight]
    float agentClimb = 0.4f;    // highest step walked up or down [Limit: >= 0]
    float agentSlope = 45.0f;   // steepest walkable slope [Limits: 0 <= value < 90]
    float cellSize = 0.25f;     // horizontal voxel size [Limit: > 0.01]
    float cellHeight = 0.2f;    // vertical voxel size [Limit: > 0.01]
    float minRegionArea = 2.0f; // smaller islands are dropped, square metres [Limit: >= 0]
    int tileSize = 48;          // cells along a tile's side [Limits: 16 <= value <= 1024]

    // A tile's side, metres.
    float TileWidth() const { return float(tileSize) * cellSize; }
};

// An obstacle as a vertical prism: a convex outline in the xz-plane, extruded from minY to maxY.
struct NavObstaclePrism {
    float outline[8 * 3] = {}; // (x, y, z) * count, y unused
    int count = 0;
    float minY = 0.0f;
    float maxY = 0.0f;
};

// What one build needs, copied from the scene on the main thread.
struct NavBuildInput {
    NavBuildSettings settings;
    std::vector<float> verts; // walkable triangles' vertices, world space [(x, y, z) * n]
    std::vector<int> tris;    // [(a, b, c) * triangles]
    std::vector<NavObstaclePrism> obstacles;
};

// Detour tile data (owned; freed with Detour's allocator).
class NavTileData {
public:
    NavTileData() = default;
    NavTileData(unsigned char* data, int size, int polyCount)
        : _data(data), _size(size), _polyCount(polyCount) {}
    NavTileData(NavTileData&& o) noexcept;
    NavTileData& operator=(NavTileData&& o) noexcept;
    NavTileData(const NavTileData&) = delete;
    NavTileData& operator=(const NavTileData&) = delete;
    ~NavTileData();

    unsigned char* Data() const { return _data; }
    int Size() const { return _size; }
    int PolyCount() const { return _polyCount; }
    explicit operator bool() const { return _data != nullptr; }
    // Hands the bytes over (to a dtNavMesh that frees them).
    unsigned char* Release();

private:
    unsigned char* _data = nullptr;
    int _size = 0;
    int _polyCount = 0;
};

// A tile's place: tile (x, y) covers [x, x + 1) * TileWidth() along world x and [y, y + 1) *
// TileWidth() along world z.
struct NavTileCoord {
    int x = 0;
    int y = 0;
    auto operator<=>(const NavTileCoord&) const = default;
};

// Everything a tile is made from: the settings, its place, and each walkable triangle and
// obstacle that reaches into it or its border. Equal inputs make the same tile, so a tile whose
// inputs did not change is kept as it is.
using NavTileInputs = std::vector<float>;
// The inputs of every tile of a mesh (tiles without walkable triangles have none).
using NavTileInputMap = std::map<NavTileCoord, NavTileInputs>;

// One tile to put in place of the one at `coord`.
struct NavTileChange {
    NavTileCoord coord;
    NavTileData data; // empty: no polygons there any more
};

struct NavBuildResult {
    // The tiles that differ from the previous build's; all tiles without one.
    std::vector<NavTileChange> changes;
    // The inputs of every tile after this build: the `previous` of the next one.
    std::shared_ptr<const NavTileInputMap> inputs;
    float tileWidth = 0.0f; // metres, the mesh's tile grid
    int tilesBuilt = 0;     // tiles run through Recast (the rest were unchanged)
    std::string error;      // why the build failed; empty on success (an empty area is no failure)
    bool cancelled = false; // stopped early on request
};

// The world region a mesh may cover, centred on the origin (metres from the origin along x and z).
constexpr float kNavWorldHalfExtent = 4096.0f;
// How the mesh's 32-bit polygon references are split: tiles present at once, polygons per tile.
constexpr int kNavMaxTiles = 1 << 10;
constexpr int kNavMaxTilePolys = 1 << 12;

// Builds the tiles whose inputs differ from `previous` [opt] (every tile without it) and lists
// the tiles that have gone. Tiles are built on up to `threads` threads [Limit: >= 1], the
// calling one included. `cancel` [opt] may stop it between stages. Thread-safe for distinct
// inputs.
NavBuildResult BuildNavTiles(const NavBuildInput& input, const NavTileInputMap* previous = nullptr,
                             const std::atomic<bool>* cancel = nullptr, int threads = 1);

// Tiles the calling thread has run through Recast so far (tests hold the main thread to none).
uint64_t NavTilesBuiltOnThisThread();

// Appends the triangles of a box (centre and size in the local frame of `localToWorld`) facing
// outwards; a size with y <= 0 makes a plane: only its upper face.
void AppendNavBox(const glm::mat4& localToWorld, const glm::vec3& center, const glm::vec3& size,
                  std::vector<float>& verts, std::vector<int>& tris);

// The prism that covers a (possibly rotated) box: the convex hull of its corners seen from above.
NavObstaclePrism MakeNavObstaclePrism(const glm::mat4& localToWorld, const glm::vec3& center,
                                      const glm::vec3& size);

} // namespace engine
