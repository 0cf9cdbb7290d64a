#pragma once

// Engine-internal: the navigation of one World. Components reach it; game code uses NavSurface,
// NavAgent, NavWalkable, NavObstacle and NavMesh.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ScopedHook.h"
#include "engine/nav/NavBuilder.h"
#include "engine/nav/NavMesh.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
struct dtCrowdAgent;
struct dtCrowdAgentParams;

namespace engine {

class World;
class NavAgent;
class NavSurface;
class NavWalkable;
class NavObstacle;

// Owns one tiled dtNavMesh, the query and the crowd, the background build and the "NavAgents"
// frame entry (just before LateUpdate). A rebuild replaces only the tiles whose geometry changed,
// so agents elsewhere walk on undisturbed. A World system (world.System<NavSystem>()), made on
// first use and gone with the World, after every component's OnDestroy.
class NavSystem {
public:
    NavSystem(const NavSystem&) = delete;
    NavSystem& operator=(const NavSystem&) = delete;
    // Waits for a running build (asked to stop first).
    ~NavSystem();

    // Geometry sources, while active and enabled.
    void Add(NavWalkable& w);
    void Remove(NavWalkable& w);
    void Add(NavObstacle& o);
    void Remove(NavObstacle& o);

    // Surfaces, while active and enabled; the first one is in charge and has its first mesh
    // built in the background. True if `s` now is.
    bool Add(NavSurface& s);
    void Remove(NavSurface& s);
    bool BuildNow(NavSurface& s);
    void RequestUpdate(NavSurface& s);
    bool IsBuilding(const NavSurface& s) const;
    // The surface in charge has a build under way.
    bool IsBuilding() const { return Active() && IsBuilding(*Active()); }
    uint32_t BuildCount(const NavSurface& s) const;
    // Tiles run through Recast by the builds put in place for `s`, counted from 0.
    uint32_t TilesBuilt(const NavSurface& s) const;
    // A background build lands in the first frame that finds it done, which depends on how fast
    // its thread ran. Waiting makes it land in the next frame always, so that runs on the virtual
    // clock repeat frame for frame (headless runs, replays, tests). On by default on a virtual
    // clock.
    void SetWaitForBuilds(bool wait) { _waitForBuilds = wait; }
    // While held, finished builds stay out of the mesh (as if still running), so a test can look
    // at what happens while a build is under way.
    void SetHoldBuilds(bool hold) { _holdBuilds = hold; }
    // Threads one background build may use, its own included [Limit: >= 1].
    void SetBuildThreads(int threads) { _buildThreads = std::max(threads, 1); }

    // Agents, while active and enabled.
    void Add(NavAgent& a);
    void Remove(NavAgent& a);
    bool Warp(NavAgent& a, const glm::vec3& position);
    bool SetDestination(NavAgent& a, const glm::vec3& position);
    void ResetPath(NavAgent& a);
    void Move(NavAgent& a, const glm::vec3& offset);
    glm::vec3 Velocity(const NavAgent& a) const;
    void SetVelocity(NavAgent& a, const glm::vec3& v);
    bool IsOnNavMesh(const NavAgent& a) const;
    bool PathPending(const NavAgent& a) const;
    void SetStopped(NavAgent& a, bool stopped);

    bool SamplePosition(const glm::vec3& point, float maxDistance, NavHit* hit) const;
    int PolygonCount() const { return _polyCount; }

private:
    struct Job {
        NavBuildInput input;
        // The tiles in place when the build began: only the ones that differ are built.
        std::shared_ptr<const NavTileInputMap> base;
        NavBuildResult result;
        std::atomic<bool> done{false};
        std::atomic<bool> cancel{false};
        uint64_t epoch = 0;
        std::thread thread;
    };

    friend class World;
    explicit NavSystem(World& world);
    // The frame entry: finished builds go in, agents steer, the crowd moves, transforms follow.
    void Tick();
    NavSurface* Active() const { return _surfaces.empty() ? nullptr : _surfaces.front(); }
    NavBuildInput Snapshot(const NavSurface& s) const;
    void StartJob(NavBuildInput input);
    void PollJob();
    // Puts the result's tiles in place (after taking every tile out, with `replaceAll`).
    void Install(NavBuildResult& result, bool replaceAll);
    void RemoveAllTiles();
    void MakeMesh(float tileWidth);
    void InitCrowd(int capacity);
    // Puts agents on the new tiles where the ones they stood on changed; replans paths that
    // crossed changed tiles.
    void ReplaceAgents();
    void LabelIslands();
    // Where a polygon's label is in _islands; -1 for none.
    int IslandIndex(uint32_t polyRef) const;
    int IslandOf(uint32_t polyRef) const;
    // Finds the nearest mesh point within half extents; horizontal distance is held to ext.x.
    bool Nearest(const glm::vec3& p, const glm::vec3& ext, uint32_t* ref, glm::vec3* out) const;
    bool Place(NavAgent& a, const glm::vec3& position);
    void Unplace(NavAgent& a);
    void GrowCrowd();
    void FillParams(const NavAgent& a, unsigned char targetState, dtCrowdAgentParams& p) const;
    void Steer(NavAgent& a);
    void Halt(NavAgent& a);
    float Remaining(const dtCrowdAgent& ag) const;
    void Follow(NavAgent& a, float dt);

    World* _world;
    bool _waitForBuilds = false;
    bool _holdBuilds = false;
    int _buildThreads = 1;
    dtNavMesh* _mesh = nullptr;
    dtNavMeshQuery* _query = nullptr;
    dtCrowd* _crowd = nullptr;
    int _crowdCapacity = 0;
    float _tileWidth = 0.0f;
    // The inputs of the tiles in place; null without a mesh.
    std::shared_ptr<const NavTileInputMap> _tileInputs;
    int _polyCount = 0;
    std::vector<int> _islandBase; // per tile index: where its polygons start in _islands
    std::vector<int> _islands;    // per polygon

    std::vector<NavSurface*> _surfaces;
    std::vector<NavWalkable*> _walkables;
    std::vector<NavObstacle*> _obstacles;
    std::vector<NavAgent*> _agents;

    std::unique_ptr<Job> _job;
    std::optional<NavBuildInput> _pending;
    uint64_t _epoch = 0; // bumped when a running job's result must be thrown away
    uint32_t _buildCount = 0;
    uint32_t _tilesBuilt = 0;
    ScopedHook _tick;
};

} // namespace engine
