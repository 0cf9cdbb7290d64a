#pragma once

// Engine-internal: the navigation build over a snapshot of the scene's geometry. The build runs on
// any thread; it reads only its input.

#include <atomic>
#include <cstdint>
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

struct NavBuildResult {
    NavTileData tile;       // empty when nothing is walkable or the build failed
    std::string error;      // why the build failed; empty on success (an empty area is no failure)
    bool cancelled = false; // stopped early on request
};

// The world region a mesh may cover, centred on the origin (metres from the origin along x and z).
constexpr float kNavWorldHalfExtent = 4096.0f;
// Most polygons a tile may hold; the mesh's polygon references are laid out for this many.
constexpr int kNavMaxTilePolys = 1 << 16;

// Runs the whole Recast pipeline and makes one Detour tile at (0, 0). `cancel` may stop it between
// stages. Thread-safe for distinct inputs.
NavBuildResult BuildNavTile(const NavBuildInput& input, const std::atomic<bool>* cancel = nullptr);

// Appends the triangles of a box (centre and size in the local frame of `localToWorld`) facing
// outwards; a size with y <= 0 makes a plane: only its upper face.
void AppendNavBox(const glm::mat4& localToWorld, const glm::vec3& center, const glm::vec3& size,
                  std::vector<float>& verts, std::vector<int>& tris);

// The prism that covers a (possibly rotated) box: the convex hull of its corners seen from above.
NavObstaclePrism MakeNavObstaclePrism(const glm::mat4& localToWorld, const glm::vec3& center,
                                      const glm::vec3& size);

} // namespace engine
