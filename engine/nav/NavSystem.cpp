/*
 * Keeps one Detour mesh, query and crowd for a World and moves the registered agents over it. Each
 * Tick takes in a finished background build, steers the agents, advances the crowd and writes the
 * positions back to the transforms. A build works on a snapshot in its own thread; the epoch tells
 * whether its result still applies, and at most one newer snapshot waits behind it. Replacing
 * tiles makes polygon references stale, so islands are labelled again and agents repaired right
 * after. There are no locks: the worker keeps to its Job and the shared tile inputs it compares
 * with.
 */
#include "engine/nav/NavSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <glm/gtc/quaternion.hpp>
#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSurface.h"
#include "engine/nav/NavWalkable.h"

namespace engine {

namespace {

// How far an agent (or a destination) may be from the mesh and still be put on it.
const glm::vec3 kPlaceExtents{3.0f, 2.5f, 3.0f};
// The crowd is initialised for this radius and FillParams clamps to it, so an agent with radius 3
// is steered as one with 2.
constexpr float kMaxAgentRadius = 2.0f;
constexpr int kInitialCrowdCapacity = 64;
constexpr int kQueryNodes = 2048;
// An agent this much beyond its stopping distance counts as arrived.
constexpr float kArriveSlack = 0.05f;
// A destination that moved less than this is the same destination.
constexpr float kSameDestination = 0.01f;
// Up to this far, a moved destination slides the path's end instead of planning anew.
constexpr float kSlideDestination = 1.0f;
constexpr int kMaxBuildThreads = 8;

glm::vec3 ToVec(const float* v) {
    return {v[0], v[1], v[2]};
}
void Copy(float* dst, const glm::vec3& v) {
    dst[0] = v.x;
    dst[1] = v.y;
    dst[2] = v.z;
}

// In these states the crowd has no finished path yet, so Steer leaves the path's end alone and
// PathPending reports true.
bool IsPending(unsigned char targetState) {
    return targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life

NavSystem::NavSystem(World& world) : _world(&world) {
    _query = dtAllocNavMeshQuery();
    _crowd = dtAllocCrowd();
    // A constructor that throws runs no destructor, so whatever was allocated is freed here; both
    // functions accept null.
    if (!_query || !_crowd) {
        dtFreeCrowd(_crowd);
        dtFreeNavMeshQuery(_query);
        throw std::runtime_error("navigation: could not set up the navigation mesh");
    }
    try {
        // An empty mesh with the default tile width, 48 * 0.25 = 12 m, is there from the start, so
        // queries have a mesh to work on before the first build.
        MakeMesh(NavBuildSettings{}.TileWidth());
    } catch (...) {
        dtFreeCrowd(_crowd);
        dtFreeNavMeshQuery(_query);
        throw;
    }
    // Tiles are built side by side; the main thread keeps a core to itself.
    _buildThreads = std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, kMaxBuildThreads);
    // On a virtual clock no real time passes between frames for a build to finish in.
    _waitForBuilds = dynamic_cast<const VirtualClock*>(&world.GetTime().Clock()) != nullptr;
    _tick = ScopedHook(world, world.AddHook(
                                  Phase::PreLateUpdate, "NavAgents", [this] { Tick(); }, HookPlace::Before,
                                  world.Entry(WorldEntry::LateUpdate)));
}

NavSystem::~NavSystem() {
    // The worker writes into the Job, so it must end before the Job is destroyed; destroying a
    // thread that is still joinable would also end the program. Cancelling shortens the wait.
    if (_job) {
        _job->cancel.store(true);
        _job->thread.join();
    }
    dtFreeCrowd(_crowd);
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_mesh); // frees the tile data too
}

// A fresh, empty mesh whose tiles are `tileWidth` metres square; the query and the crowd move
// over to it, agents off the mesh until they are placed again.
void NavSystem::MakeMesh(float tileWidth) {
    // Agents leave the crowd first, because their corridors refer to polygons of the mesh about to
    // be freed. InitCrowd below then finds nobody to carry over.
    for (NavAgent* a : _agents)
        Unplace(*a);
    dtNavMesh* mesh = dtAllocNavMesh();
    // Tile (0, 0) starts at the origin; tiles west and south of it have negative numbers.
    dtNavMeshParams params{};
    params.tileWidth = tileWidth;
    params.tileHeight = tileWidth;
    // 1 << 10 tiles and 1 << 12 polygons use 22 bits of a 32-bit reference. The 10 left for the
    // salt are the fewest that dtNavMesh::init accepts, so raising either limit makes it fail.
    params.maxTiles = kNavMaxTiles;
    params.maxPolys = kNavMaxTilePolys;
    if (!mesh || dtStatusFailed(mesh->init(&params)) || dtStatusFailed(_query->init(mesh, kQueryNodes))) {
        dtFreeNavMesh(mesh);
        throw std::runtime_error("navigation: could not set up the navigation mesh");
    }
    // Freed only once the query has moved to the new mesh. The crowd still points at the old one
    // until InitCrowd below.
    dtFreeNavMesh(_mesh);
    _mesh = mesh;
    _tileWidth = tileWidth;
    _tileInputs.reset();
    _polyCount = 0;
    _islands.clear();
    // The crowd does not shrink here: one that had grown to 128 places keeps them.
    InitCrowd(std::max(_crowdCapacity, kInitialCrowdCapacity));
}

// ---------------------------------------------------------------------------------------------
// Geometry and surfaces

void NavSystem::Add(NavWalkable& w) {
    _walkables.push_back(&w);
}
void NavSystem::Remove(NavWalkable& w) {
    std::erase(_walkables, &w);
}
void NavSystem::Add(NavObstacle& o) {
    _obstacles.push_back(&o);
}
void NavSystem::Remove(NavObstacle& o) {
    std::erase(_obstacles, &o);
}

bool NavSystem::Add(NavSurface& s) {
    _surfaces.push_back(&s);
    // The return value tells the caller whether to ask for the first build; a waiting surface
    // leaves the counters of the one in charge alone.
    if (Active() == &s) {
        _buildCount = 0;
        _tilesBuilt = 0;
        return true;
    }
    LogWarning("navigation surface on '" + s.GetObject().Name() + "' waits: another surface builds the mesh");
    return false;
}

void NavSystem::Remove(NavSurface& s) {
    // Read before the erase, after which another surface may be in charge.
    const bool wasActive = Active() == &s;
    std::erase(_surfaces, &s);
    if (!wasActive) return;
    // The new epoch makes a running job's result worthless. The job is only cancelled here and
    // joined later by PollJob, so disabling a surface does not wait for the worker.
    ++_epoch;
    if (_job) _job->cancel.store(true);
    _pending.reset();
    RemoveAllTiles();
    // With no polygons left, this takes the agents out of the crowd; they keep their destinations
    // for a later mesh.
    ReplaceAgents();
    _buildCount = 0;
    _tilesBuilt = 0;
    // If the cancelled job is still running, this snapshot waits in _pending and PollJob starts
    // it.
    if (NavSurface* next = Active()) RequestUpdate(*next);
}

// Copies out all that a build reads, so the worker needs no component and the scene may change
// while it runs.
NavBuildInput NavSystem::Snapshot(const NavSurface& s) const {
    NavBuildInput in;
    in.settings.agentRadius = s.agentRadius;
    in.settings.agentHeight = s.agentHeight;
    in.settings.agentClimb = s.agentClimb;
    in.settings.agentSlope = s.agentSlope;
    in.settings.cellSize = s.cellSize;
    in.settings.cellHeight = s.cellHeight;
    in.settings.minRegionArea = s.minRegionArea;
    in.settings.tileSize = s.tileSize;
    // Room for 6 faces per box: 6 * 4 = 24 vertices of 3 floats, and 6 * 2 * 3 = 36 indices.
    in.verts.reserve(_walkables.size() * 24 * 3);
    in.tris.reserve(_walkables.size() * 36);
    for (const NavWalkable* w : _walkables)
        AppendNavBox(w->GetTransform().LocalToWorldMatrix(), w->center, w->size, in.verts, in.tris);
    in.obstacles.reserve(_obstacles.size());
    // An obstacle without extent along x or z covers no ground and is left out; a height of 0 is
    // let through.
    for (const NavObstacle* o : _obstacles)
        if (const glm::vec3 size = o->Size(); size.x != 0.0f && size.z != 0.0f)
            in.obstacles.push_back(
                MakeNavObstaclePrism(o->GetTransform().LocalToWorldMatrix(), o->Center(), size));
    return in;
}

bool NavSystem::BuildNow(NavSurface& s) {
    if (Active() != &s) {
        LogWarning("navigation surface on '" + s.GetObject().Name() + "' is not the one in charge: no build");
        return false;
    }
    // A running update would only bring older geometry.
    ++_epoch;
    if (_job) _job->cancel.store(true);
    _pending.reset();
    // Without previous inputs every tile counts as changed. On an error Install is not reached, so
    // the mesh in place stays.
    NavBuildResult r = BuildNavTiles(Snapshot(s), nullptr, nullptr, _buildThreads);
    if (!r.error.empty()) {
        LogError(r.error);
        return false;
    }
    Install(r, true);
    return true;
}

void NavSystem::RequestUpdate(NavSurface& s) {
    if (Active() != &s) {
        LogWarning("navigation surface on '" + s.GetObject().Name() +
                   "' is not the one in charge: no update");
        return;
    }
    NavBuildInput input = Snapshot(s);
    // One build at a time; requests made meanwhile merge into the latest snapshot.
    if (_job)
        _pending = std::move(input);
    else
        StartJob(std::move(input));
}

// A job from an older epoch does not count, since its result will be thrown away. A waiting
// snapshot does, even while such a job is still running out.
bool NavSystem::IsBuilding(const NavSurface& s) const {
    return Active() == &s && ((_job && _job->epoch == _epoch) || _pending);
}

uint32_t NavSystem::BuildCount(const NavSurface& s) const {
    return Active() == &s ? _buildCount : 0;
}

uint32_t NavSystem::TilesBuilt(const NavSurface& s) const {
    return Active() == &s ? _tilesBuilt : 0;
}

// The thread works through the raw pointer, which stays valid because moving the unique_ptr into
// _job does not move the Job. `base` shares ownership of the tile inputs, so resetting or
// replacing _tileInputs meanwhile does not pull them away from the worker.
void NavSystem::StartJob(NavBuildInput input) {
    auto job = std::make_unique<Job>();
    job->input = std::move(input);
    job->base = _tileInputs;
    job->epoch = _epoch;
    Job* j = job.get();
    const int threads = _buildThreads;
    j->thread = std::thread([j, threads] {
        // An exception that leaves a thread's function ends the program, so it is turned into an
        // error text that PollJob logs.
        try {
            j->result = BuildNavTiles(j->input, j->base.get(), &j->cancel, threads);
        } catch (const std::exception& ex) {
            j->result = NavBuildResult{};
            j->result.error = std::string("navigation build failed: ") + ex.what();
        }
        // Set last: the release pairs with the acquire in PollJob, so whoever reads true also sees
        // the whole result.
        j->done.store(true, std::memory_order_release);
    });
    _job = std::move(job);
}

void NavSystem::PollJob() {
    // A job still running is left for a later frame, except on a virtual clock, where the join
    // below waits for it. While _holdBuilds is set, even a finished job stays where it is.
    if (!_job || _holdBuilds || (!_waitForBuilds && !_job->done.load(std::memory_order_acquire))) return;
    _job->thread.join();
    // Taking the job out of _job frees the slot for the waiting snapshot, while the local keeps
    // the result alive for Install.
    std::unique_ptr<Job> job = std::move(_job);
    // A job begun before the surface changed or a full build replaced the mesh is out of date.
    if (job->epoch == _epoch && !job->result.cancelled) {
        if (!job->result.error.empty())
            LogError(job->result.error + " (the previous mesh stays)");
        else
            Install(job->result, false);
    }
    // Started after the install, so that its base is the tile inputs just put in place. With an
    // older base, the changes would be worked out against a mesh that is no longer there.
    if (_pending && Active()) {
        StartJob(std::move(*_pending));
        _pending.reset();
    }
}

// ---------------------------------------------------------------------------------------------
// The mesh

void NavSystem::RemoveAllTiles() {
    // Through a const pointer the public getTile is chosen; the non-const overload is private to
    // dtNavMesh.
    const dtNavMesh* mesh = _mesh;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        // A slot without a header is free. The tiles were added with DT_TILE_FREE_DATA, so Detour
        // frees their bytes and no out-pointers are needed.
        if (tile && tile->header) _mesh->removeTile(_mesh->getTileRef(tile), nullptr, nullptr);
    }
    _tileInputs.reset();
    LabelIslands();
}

void NavSystem::Install(NavBuildResult& r, bool replaceAll) {
    // A mesh's tile grid is fixed when it is initialised, so another tile width needs a new mesh.
    // MakeMesh starts it empty, which also covers replaceAll.
    if (r.tileWidth != _tileWidth)
        MakeMesh(r.tileWidth);
    else if (replaceAll)
        RemoveAllTiles();
    bool failed = false;
    for (NavTileChange& c : r.changes) {
        // The old tile has to go first: addTile fails where a tile already occupies the same place
        // and layer.
        if (const dtTileRef old = _mesh->getTileRefAt(c.coord.x, c.coord.y, 0))
            _mesh->removeTile(old, nullptr, nullptr);
        if (!c.data) continue;
        const int size = c.data.Size();
        // From here the bytes have no owner until addTile succeeds and the mesh takes them over. A
        // failed add takes nothing, so they are freed by hand.
        unsigned char* data = c.data.Release();
        if (dtStatusFailed(_mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            failed = true;
        }
    }
    if (failed) LogError("navigation: a new tile could not be put in place");
    // The next background build compares its tiles with these inputs.
    _tileInputs = r.inputs;
    // This also updates _polyCount, which Nearest and ReplaceAgents read, so it must come before
    // the agents are repaired.
    LabelIslands();
    ++_buildCount;
    _tilesBuilt += uint32_t(r.tilesBuilt);
    ReplaceAgents();
}

void NavSystem::ReplaceAgents() {
    const dtQueryFilter* filter = _crowd->getFilter(0);
    for (NavAgent* a : _agents) {
        NavAgent::State& s = a->_state;
        if (s.crowdIndex < 0) {
            // Agents off the mesh get another try, since the new tiles may have brought ground
            // within reach.
            Place(*a, a->GetTransform().Position());
            continue;
        }
        dtCrowdAgent* ag = _crowd->getEditableAgent(s.crowdIndex);
        // References into tiles that were replaced no longer resolve.
        if (!_query->isValidPolyRef(ag->corridor.getFirstPoly(), filter)) {
            // Put the agent back on the mesh where it stands, keeping its velocity; its
            // destination is asked for again on the next steering step.
            s.destinationSent = false;
            uint32_t ref = 0;
            glm::vec3 p;
            if (_polyCount == 0 || !Nearest(ToVec(ag->npos), kPlaceExtents, &ref, &p)) {
                // hasDestination stays set, so the agent walks on once a later mesh or a warp puts
                // it back.
                Unplace(*a);
                continue;
            }
            // Corridor, boundary and corners still refer to the old tile and are reset in place.
            // Removing and adding the agent again would lose its velocity.
            ag->corridor.reset(ref, &p.x);
            ag->boundary.reset();
            Copy(ag->npos, p);
            ag->state = DT_CROWDAGENT_STATE_WALKING;
            ag->ncorners = 0;
            ag->topologyOptTime = 0;
            ag->targetReplanTime = 0;
            const float zero[3] = {0, 0, 0};
            _crowd->requestMoveVelocity(s.crowdIndex, zero);
            continue;
        }
        if (!s.destinationSent) continue;
        // A path across a replaced tile is planned again.
        bool valid = ag->targetState == DT_CROWDAGENT_TARGET_NONE ||
                     ag->targetState == DT_CROWDAGENT_TARGET_VELOCITY ||
                     _query->isValidPolyRef(ag->targetRef, filter);
        const dtPolyRef* path = ag->corridor.getPath();
        for (int i = 0; valid && i < ag->corridor.getPathCount(); ++i)
            valid = _query->isValidPolyRef(path[i], filter);
        // Clearing the flag is enough: the next Steer finds nothing sent and requests the path
        // anew.
        if (!valid) s.destinationSent = false;
    }
}

// Numbers the connected groups of polygons, so that SetDestination can tell by two lookups whether
// a goal can be reached. Each polygon gets a flat index, its tile's base plus its number in the
// tile. With 5 polygons in slot 0, slot 1 free and 3 polygons in slot 2, the bases are 0, -1 and
// 5, and polygon 2 of slot 2 has index 7.
void NavSystem::LabelIslands() {
    const dtNavMesh* mesh = _mesh;
    _islandBase.assign(size_t(mesh->getMaxTiles()), -1);
    int total = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh->getTile(i); tile && tile->header) {
            _islandBase[size_t(i)] = total;
            total += tile->header->polyCount;
        }
    _polyCount = total;
    _islands.assign(size_t(total), -1);
    // Polygons linked to each other, across tile edges too, make one island.
    std::vector<dtPolyRef> stack;
    int island = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            int& label = _islands[size_t(_islandBase[size_t(i)] + p)];
            if (label >= 0) continue;
            label = island;
            stack.push_back(mesh->getPolyRefBase(tile) | dtPolyRef(p));
            while (!stack.empty()) {
                const dtMeshTile* t = nullptr;
                const dtPoly* poly = nullptr;
                // The unchecked lookup needs valid references; these come from tiles in the mesh
                // and their links.
                mesh->getTileAndPolyByRefUnsafe(stack.back(), &t, &poly);
                stack.pop_back();
                for (unsigned int l = poly->firstLink; l != DT_NULL_LINK; l = t->links[l].next) {
                    const dtPolyRef q = t->links[l].ref;
                    const int qi = IslandIndex(q);
                    if (qi >= 0 && _islands[size_t(qi)] < 0) {
                        // Labelled when pushed rather than when popped, so a polygon enters the
                        // stack only once and the fill comes to an end.
                        _islands[size_t(qi)] = island;
                        stack.push_back(q);
                    }
                }
            }
            ++island;
        }
    }
}

// The flat index of a polygon, or -1 for reference 0, a free slot or a number out of range. The
// salt is not compared, so a reference from before a tile was replaced must be ruled out first, as
// IslandOf does.
int NavSystem::IslandIndex(uint32_t ref) const {
    unsigned int salt = 0, it = 0, ip = 0;
    _mesh->decodePolyId(ref, salt, it, ip);
    if (!ref || it >= _islandBase.size() || _islandBase[it] < 0) return -1;
    const size_t i = size_t(_islandBase[it]) + ip;
    return i < _islands.size() ? int(i) : -1;
}

int NavSystem::IslandOf(uint32_t ref) const {
    if (!_mesh->isValidPolyRef(ref)) return -1;
    const int i = IslandIndex(ref);
    return i < 0 ? -1 : _islands[size_t(i)];
}

// Finds the mesh point nearest to `p` within a horizontal circle of radius ext.x and a height of
// ext.y up or down; `ref` and `out` are written only on success. With ext.x = 3, a point 2.5 m off
// along both x and z is hypot(2.5, 2.5) = 3.54 m away and is refused. ext.z must equal ext.x for
// the circle to fit the box.
bool NavSystem::Nearest(const glm::vec3& p, const glm::vec3& ext, uint32_t* ref, glm::vec3* out) const {
    if (_polyCount == 0) return false;
    dtPolyRef r = 0;
    float nearest[3];
    // Detour also reports success when the box holds no polygon, with a reference of 0.
    if (dtStatusFailed(_query->findNearestPoly(&p.x, &ext.x, _crowd->getFilter(0), &r, nearest)) || !r)
        return false;
    // The search is a box: its corners reach further than its sides.
    if (std::hypot(nearest[0] - p.x, nearest[2] - p.z) > ext.x) return false;
    *ref = r;
    *out = ToVec(nearest);
    return true;
}

bool NavSystem::SamplePosition(const glm::vec3& point, float maxDistance, NavHit* hit) const {
    if (hit) *hit = NavHit{};
    // Written this way round, the test refuses NaN as well as zero and negative distances.
    if (!(maxDistance > 0.0f)) return false;
    uint32_t ref = 0;
    glm::vec3 p;
    if (!Nearest(point, glm::vec3(maxDistance), &ref, &p)) return false;
    const float d = glm::distance(point, p);
    // Nearest limits height and horizontal distance separately. With maxDistance 2, a point 1.5 m
    // across and 1.5 m up passes there but is 2.12 m away, outside the sphere.
    if (d > maxDistance) return false;
    if (hit) *hit = NavHit{p, d, true};
    return true;
}

// ---------------------------------------------------------------------------------------------
// Agents

void NavSystem::GrowCrowd() {
    InitCrowd(_crowdCapacity * 2);
}

// Crowd indices are handed out anew, so no index or dtCrowdAgent pointer taken before this call
// may be used after it. An agent in the middle of Place has index -1 and is not carried over;
// Place adds it afterwards.
void NavSystem::InitCrowd(int capacity) {
    // Re-initialising purges the crowd: note where everyone is and put them back.
    struct Kept {
        NavAgent* agent;
        glm::vec3 pos, vel;
    };
    std::vector<Kept> kept;
    for (NavAgent* a : _agents)
        if (a->_state.crowdIndex >= 0) {
            const dtCrowdAgent* ag = _crowd->getAgent(a->_state.crowdIndex);
            kept.push_back({a, ToVec(ag->npos), ToVec(ag->vel)});
            a->_state.crowdIndex = -1;
        }
    _crowdCapacity = capacity;
    if (!_crowd->init(_crowdCapacity, kMaxAgentRadius, _mesh))
        throw std::runtime_error("navigation: could not set up the crowd");
    // init puts back the default avoidance settings, so they are set after each one. Slot 0 is the
    // one FillParams selects.
    dtObstacleAvoidanceParams avoid = *_crowd->getObstacleAvoidanceParams(0);
    avoid.adaptiveDivs = 7;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 3;
    _crowd->setObstacleAvoidanceParams(0, &avoid);
    for (const Kept& k : kept) {
        dtCrowdAgentParams params{};
        FillParams(*k.agent, DT_CROWDAGENT_TARGET_NONE, params);
        const int idx = _crowd->addAgent(&k.pos.x, &params);
        k.agent->_state.crowdIndex = idx;
        // The new crowd knows no path for the agent, so Steer has to send the destination again.
        k.agent->_state.destinationSent = false;
        if (idx >= 0) {
            dtCrowdAgent* ag = _crowd->getEditableAgent(idx);
            // addAgent starts an agent at rest; without this, walking agents would stop for a
            // moment whenever the crowd grows.
            Copy(ag->vel, k.vel);
            const float zero[3] = {0, 0, 0};
            _crowd->requestMoveVelocity(idx, zero);
        }
    }
}

void NavSystem::Add(NavAgent& a) {
    _agents.push_back(&a);
    a._state = NavAgent::State{};
    a._state.system = this;
    Place(a, a.GetTransform().Position());
}

void NavSystem::Remove(NavAgent& a) {
    // Must come before the state is cleared: the state holds the crowd index, and without it the
    // agent would stay behind in the crowd.
    Unplace(a);
    std::erase(_agents, &a);
    a._state = NavAgent::State{};
}

// Puts the agent on the mesh near `position`, or leaves it off the mesh at exactly that point. The
// destination is kept and will be sent again; Warp clears it beforehand.
bool NavSystem::Place(NavAgent& a, const glm::vec3& position) {
    Unplace(a);
    NavAgent::State& s = a._state;
    s.destinationSent = false;
    Transform& t = a.GetTransform();
    uint32_t ref = 0;
    glm::vec3 p;
    bool placed = Nearest(position, kPlaceExtents, &ref, &p);
    if (placed) {
        dtCrowdAgentParams params{};
        FillParams(a, DT_CROWDAGENT_TARGET_NONE, params);
        int idx = _crowd->addAgent(&p.x, &params);
        // addAgent returns -1 when the crowd is full. Doubling it, 64 to 128 the first time, makes
        // room for the second try.
        if (idx < 0) {
            GrowCrowd();
            idx = _crowd->addAgent(&p.x, &params);
        }
        // addAgent also gives out a slot when its own search finds no polygon, but then the agent
        // is not in the walking state; that slot is handed back below.
        if (idx >= 0 && _crowd->getAgent(idx)->state == DT_CROWDAGENT_STATE_WALKING) {
            s.crowdIndex = idx;
            const float zero[3] = {0, 0, 0};
            _crowd->requestMoveVelocity(idx, zero);
            p = ToVec(_crowd->getAgent(idx)->npos);
        } else {
            if (idx >= 0) _crowd->removeAgent(idx);
            placed = false;
        }
    }
    t.SetPosition(placed ? p : position);
    // Tick compares the transform with this value to notice moves made elsewhere. It is set after
    // a failure too, so a failed placement is not repeated every frame.
    s.lastWritten = t.Position();
    return placed;
}

void NavSystem::Unplace(NavAgent& a) {
    if (a._state.crowdIndex < 0) return;
    _crowd->removeAgent(a._state.crowdIndex);
    a._state.crowdIndex = -1;
}

void NavSystem::FillParams(const NavAgent& a, unsigned char targetState, dtCrowdAgentParams& p) const {
    p.radius = std::clamp(a.radius, 0.05f, kMaxAgentRadius);
    p.height = std::max(a.height, 0.1f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    const NavAgent::State& s = a._state;
    // `remaining` is measured along the path only while the target is valid, so braking waits for
    // that.
    if (s.hasDestination && s.destinationSent && !s.stopped && targetState == DT_CROWDAGENT_TARGET_VALID) {
        // Brake so as to come to rest at the stopping distance.
        const float left = std::max(s.remaining - std::max(a.stoppingDistance, 0.0f), 0.0f);
        // From v * v = 2 * a * d: with an acceleration of 8 and 1 m left, the limit is sqrt(16) =
        // 4 m/s, and it reaches 0 at the stopping distance.
        p.maxSpeed = std::min(p.maxSpeed, std::sqrt(2.0f * p.maxAcceleration * left));
    }
    // For a radius of 0.5, neighbours and walls are looked for within 6 m and path shortcuts
    // within 15 m.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = nullptr;
}

// A request for zero velocity takes the place of the path, so the crowd brakes the agent within
// its acceleration instead of freezing it. The target state becomes VELOCITY, which Follow does
// not mistake for a failed path.
void NavSystem::Halt(NavAgent& a) {
    if (a._state.crowdIndex < 0) return;
    const float zero[3] = {0, 0, 0};
    _crowd->requestMoveVelocity(a._state.crowdIndex, zero);
}

bool NavSystem::Warp(NavAgent& a, const glm::vec3& position) {
    NavAgent::State& s = a._state;
    s.hasDestination = false;
    s.remaining = 0.0f;
    return Place(a, position);
}

// Only records the goal, snapped to the mesh; the path is requested by Steer in the next Tick.
// When it returns false, an earlier destination stays in force.
bool NavSystem::SetDestination(NavAgent& a, const glm::vec3& position) {
    NavAgent::State& s = a._state;
    if (s.crowdIndex < 0) return false;
    uint32_t ref = 0;
    glm::vec3 p;
    if (!Nearest(position, kPlaceExtents, &ref, &p)) return false;
    const dtCrowdAgent* ag = _crowd->getAgent(s.crowdIndex);
    // Without this test the crowd would accept the goal and follow a partial path that ends short
    // of it.
    if (IslandOf(ag->corridor.getFirstPoly()) != IslandOf(ref)) return false;
    if (!s.hasDestination || glm::distance(p, s.destination) >= kSlideDestination) {
        // A straight-line estimate until Follow measures the path. A goal that moves by less than
        // a metre keeps the measured value.
        s.remaining = glm::distance(ToVec(ag->npos), p);
        // destinationSent is still set after an arrival. If it stayed so, Steer would take a new
        // goal close to the last one as already sent and the agent would not move.
        if (!s.hasDestination) s.destinationSent = false;
    }
    s.destination = p;
    s.hasDestination = true;
    return true;
}

void NavSystem::ResetPath(NavAgent& a) {
    NavAgent::State& s = a._state;
    s.hasDestination = false;
    s.destinationSent = false;
    s.remaining = 0.0f;
    Halt(a);
}

void NavSystem::Move(NavAgent& a, const glm::vec3& offset) {
    NavAgent::State& s = a._state;
    if (s.crowdIndex < 0) return;
    dtCrowdAgent* ag = _crowd->getEditableAgent(s.crowdIndex);
    const glm::vec3 target = ToVec(ag->npos) + offset;
    // The corridor slides along the mesh and stops at its edges, so the agent may end short of the
    // target; its position is therefore read back from the corridor.
    ag->corridor.movePosition(&target.x, _query, _crowd->getFilter(0));
    Copy(ag->npos, ToVec(ag->corridor.getPos()));
    Transform& t = a.GetTransform();
    t.SetPosition(ToVec(ag->npos));
    // Recorded so that Tick does not take this move for a warp and place the agent again.
    s.lastWritten = t.Position();
}

glm::vec3 NavSystem::Velocity(const NavAgent& a) const {
    if (a._state.crowdIndex < 0) return glm::vec3(0.0f);
    return ToVec(_crowd->getAgent(a._state.crowdIndex)->vel);
}

void NavSystem::SetVelocity(NavAgent& a, const glm::vec3& v) {
    if (a._state.crowdIndex < 0) return;
    dtCrowdAgent* ag = _crowd->getEditableAgent(a._state.crowdIndex);
    Copy(ag->vel, v);
    Copy(ag->nvel, v);
}

bool NavSystem::IsOnNavMesh(const NavAgent& a) const {
    return _polyCount > 0 && a._state.crowdIndex >= 0 &&
           _crowd->getAgent(a._state.crowdIndex)->state == DT_CROWDAGENT_STATE_WALKING;
}

bool NavSystem::PathPending(const NavAgent& a) const {
    const NavAgent::State& s = a._state;
    if (!s.hasDestination || s.stopped || !IsOnNavMesh(a)) return false;
    // Until Steer has run, the recorded goal and the one sent differ, so a path counts as pending
    // right after SetDestination.
    if (!s.destinationSent || glm::distance(s.destination, s.requested) >= kSameDestination) return true;
    return IsPending(_crowd->getAgent(s.crowdIndex)->targetState);
}

void NavSystem::SetStopped(NavAgent& a, bool stopped) {
    NavAgent::State& s = a._state;
    // Without this return, each repeated SetStopped(false) would drop the path and have it planned
    // again.
    if (s.stopped == stopped) return;
    s.stopped = stopped;
    // Stopping drops the crowd's path; the destination is asked for again on resuming.
    s.destinationSent = false;
    if (stopped) Halt(a);
}

// Compares the goal with the one last sent. Below 0.01 m of movement nothing is done, below 1 m
// the path's end is slid along, and from 1 m on, or when sliding falls short, a new path is
// requested.
void NavSystem::Steer(NavAgent& a) {
    NavAgent::State& s = a._state;
    if (!s.hasDestination || s.stopped) return;
    dtCrowdAgent* ag = _crowd->getEditableAgent(s.crowdIndex);
    if (s.destinationSent) {
        const float moved = glm::distance(s.destination, s.requested);
        if (moved < kSameDestination) return;
        if (moved < kSlideDestination) {
            if (IsPending(ag->targetState)) return; // taken up once the plan is in
            if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
                // A followed point moves a little each frame: slide the path's end along the mesh.
                ag->corridor.moveTargetPosition(&s.destination.x, _query, _crowd->getFilter(0));
                const float* end = ag->corridor.getTarget();
                // Sliding stops at the mesh's edges. An end that stays 5 cm or more away from the
                // goal falls through to a new plan.
                if (std::hypot(end[0] - s.destination.x, end[2] - s.destination.z) < 0.05f) {
                    ag->targetRef = ag->corridor.getLastPoly();
                    Copy(ag->targetPos, s.destination);
                    s.requested = s.destination;
                    return;
                }
            }
        }
    }
    uint32_t ref = 0;
    glm::vec3 p;
    // Searched again, because tiles may have been replaced since SetDestination found its polygon.
    if (!Nearest(s.destination, kPlaceExtents, &ref, &p) ||
        !_crowd->requestMoveTarget(s.crowdIndex, ref, &p.x)) {
        ResetPath(a);
        return;
    }
    // The goal itself is stored, not the snapped p: the next frame compares with s.destination,
    // and any gap between the two would look like movement.
    s.requested = s.destination;
    s.destinationSent = true;
}

// Adds up the way from the agent through its corners: 3 m to the first and 4 m on to the second
// make 7 m. The crowd holds only the next few corners, so if the last is not the path's end, the
// rest is added as a straight line and a winding path comes out too short.
float NavSystem::Remaining(const dtCrowdAgent& ag) const {
    // The corners the crowd steered by this frame: searching them again would double the
    // corridor work of every walking agent.
    glm::vec3 from = ToVec(ag.npos);
    float sum = 0.0f;
    for (int i = 0; i < ag.ncorners; ++i) {
        const glm::vec3 c = ToVec(&ag.cornerVerts[i * 3]);
        sum += glm::distance(from, c);
        from = c;
    }
    if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
        sum += glm::distance(from, ToVec(ag.corridor.getTarget()));
    return sum;
}

void NavSystem::Follow(NavAgent& a, float dt) {
    NavAgent::State& s = a._state;
    dtCrowdAgent& ag = *_crowd->getEditableAgent(s.crowdIndex);
    Transform& t = a.GetTransform();
    t.SetPosition(ToVec(ag.npos));
    s.lastWritten = t.Position();

    if (a.updateRotation && dt > 0.0f) {
        const glm::vec2 v(ag.vel[0], ag.vel[2]);
        // At 0.1 m/s or less the direction of the velocity says little, so the agent keeps its
        // facing.
        if (glm::length(v) > 0.1f) {
            const glm::vec3 f = t.Forward();
            const float current = glm::degrees(std::atan2(f.x, f.z));
            float delta = glm::degrees(std::atan2(v.x, v.y)) - current;
            // Picks the shorter way round: from 170 to -170 degrees the difference is -340, which
            // becomes 20.
            delta = std::remainder(delta, 360.0f);
            const float step = std::max(a.angularSpeed, 0.0f) * dt;
            delta = std::clamp(delta, -step, step);
            // Built from the heading alone, so any pitch or roll the object had is lost; clear
            // updateRotation to keep it.
            t.SetRotation(glm::angleAxis(glm::radians(current + delta), glm::vec3(0, 1, 0)));
        }
    }

    if (!s.hasDestination || !s.destinationSent || s.stopped) return;
    if (ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
        s.remaining = Remaining(ag);
        if (s.remaining <= std::max(a.stoppingDistance, 0.0f) + kArriveSlack) {
            // Cleared before any later Steer, which then leaves the agent standing instead of
            // asking for the path again.
            s.hasDestination = false;
            Halt(a);
        }
    } else if (ag.targetState == DT_CROWDAGENT_TARGET_FAILED || ag.targetState == DT_CROWDAGENT_TARGET_NONE) {
        // The crowd gave up on the path (the mesh changed under it).
        ResetPath(a);
    }
}

// A frame without a new mesh allocates nothing.
void NavSystem::Tick() {
    // Comes first, so the steering below works with references into the current mesh.
    PollJob();
    if (_agents.empty()) return;
    const float dt = _world->GetTime().DeltaTime();
    for (NavAgent* a : _agents) {
        NavAgent::State& s = a->_state;
        // Someone else moved the transform: that is a warp, the destination kept.
        if (glm::distance(a->GetTransform().Position(), s.lastWritten) > 1e-3f) {
            Place(*a, a->GetTransform().Position());
        }
        if (s.crowdIndex < 0) continue;
        Steer(*a);
        if (s.crowdIndex >= 0) {
            dtCrowdAgent* ag = _crowd->getEditableAgent(s.crowdIndex);
            // Refreshed every frame, so changed speeds or radii take effect at once and the
            // braking limit follows the distance left.
            FillParams(*a, ag->targetState, ag->params);
        }
    }
    // With a time step of 0 the crowd stands still, but Follow still runs below.
    if (dt > 0.0f) _crowd->update(dt, nullptr);
    for (NavAgent* a : _agents) {
        if (a->_state.crowdIndex < 0) continue;
        // The crowd takes an agent out of the walking state when it finds no polygon near it. Off
        // the mesh, it waits for the next install or for its transform to be moved.
        if (_crowd->getAgent(a->_state.crowdIndex)->state != DT_CROWDAGENT_STATE_WALKING) {
            Unplace(*a);
            continue;
        }
        Follow(*a, dt);
    }
}

} // namespace engine
