#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/tasks/Task.h"

namespace engine {

// Builds the World's navigation mesh from every active NavWalkable less every active NavObstacle.
// Agents keep agentRadius from obstacles, and one cell more from ground edges that drop away.
// One surface serves a World at a time: the first one enabled; another waits until it goes.
//
// The mesh is cut into square tiles of tileSize cells. A build (RequestUpdate, and the first one,
// which enabling the surface asks for) takes a snapshot of the geometry on the main thread,
// builds on a worker thread only the tiles whose walkable geometry or obstacles changed, and puts
// them in place on the main thread at the start of the "NavAgents" entry of a later
// PreLateUpdate. Until the first mesh is in, there is none (IsBuilding() says so). Agents keep
// walking meanwhile; those standing on a replaced tile are moved onto the new one, and paths
// across a replaced tile are planned again. Disabling the surface removes the mesh: agents are
// then off the mesh until the next one, and a build still running for it is thrown away.
class NavSurface final : public Component {
public:
    static void Describe(TypeBuilder<NavSurface>& t);
    // Build settings, world units and degrees (see NavBuildSettings for limits).
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f;
    float cellSize = 0.25f;
    float cellHeight = 0.2f;
    float minRegionArea = 2.0f; // square metres; smaller islands are dropped
    int tileSize = 48;          // cells along a tile's side [Limits: 16 <= value <= 1024]

    // Builds every tile afresh now, on this thread (tools, tests and measurements; the game
    // builds in the background); any update still running is superseded. False when this surface
    // is not the World's active one or the build failed (logged). An empty area is no failure.
    bool BuildNow();
    // Snapshots the geometry now and rebuilds in the background. A request while a build runs is
    // served when it ends, from the latest snapshot (requests in between merge into one).
    void RequestUpdate();
    // RequestUpdate(), then completes on the first frame after the new mesh is in place (at once
    // if the surface is gone or not active).
    Task<void> UpdateAsync();
    // A background update has been requested and its mesh is not in place yet.
    bool IsBuilding() const;
    // Meshes put in place by this surface (full builds and updates), counted from 0.
    uint32_t BuildCount() const;
    // Tiles built for the meshes put in place, counted from 0 (unchanged tiles are not built).
    uint32_t TilesBuilt() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
