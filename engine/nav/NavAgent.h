#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class NavSystem;

// An agent that walks its object on the World's navigation mesh, around obstacles and around the
// other agents (a DetourCrowd crowd).
//
// Every frame, in the "NavAgents" entry of PreLateUpdate (before "LateUpdate"), the crowd moves by
// the scaled frame time and the agent writes its position (and, with updateRotation, its heading)
// to its object's transform. Moving the transform by other means is taken as a warp there.
// When enabled, or when a mesh arrives, the agent is placed on the mesh nearest to its transform
// (within 3 m sideways and 2.5 m up or down); if there is none, it is off the mesh until a warp or
// the next mesh.
class NavAgent final : public Component {
public:
    static void Describe(TypeBuilder<NavAgent>& t);
    // A copy (a template instance) keeps the settings and starts off the mesh.

    // Settings; changes apply from the next crowd update.
    float speed = 3.5f;            // top speed, m/s [Limit: >= 0]
    float acceleration = 8.0f;     // m/s² [Limit: >= 0]
    float angularSpeed = 120.0f;   // turn rate for updateRotation, degrees/s
    float stoppingDistance = 0.0f; // stop this far (along the path) from the destination, metres
    float radius = 0.5f;           // metres [Limits: 0 < value <= 2]
    float height = 2.0f;           // metres [Limit: > 0]
    bool updateRotation = true;    // turn the transform towards the direction of motion

    // Places the agent on the mesh point nearest to `position` (within the limits above) and drops
    // its path. False (and off the mesh) when there is no such point; the transform moves anyway.
    bool Warp(const glm::vec3& position);
    // Sends the agent to the mesh point nearest to `position` (within 3 m sideways). False, with
    // the current path kept, when the agent is off the mesh, no mesh point is near `position`, or
    // that point cannot be reached from where the agent stands. The path is planned over the next
    // frames (PathPending); calling again each frame with a moving point is cheap.
    bool SetDestination(const glm::vec3& position);
    // The destination last accepted by SetDestination.
    glm::vec3 Destination() const;
    // Drops the path: the agent slows to a stop.
    void ResetPath();
    // Moves the agent by `offset` at once, sliding along the mesh's edges; height follows the
    // mesh. Does nothing off the mesh. Any path is kept and continues from the new place.
    void Move(const glm::vec3& offset);

    // Current velocity, m/s (zero off the mesh).
    glm::vec3 Velocity() const;
    // Replaces the current velocity; steering goes on from it (accelerating back towards its path
    // or, without one, to a stop).
    void SetVelocity(const glm::vec3& velocity);

    bool IsOnNavMesh() const;
    // A destination was accepted and the path to it is still being planned.
    bool PathPending() const;
    // Following a path to the destination (false once arrived, stopped by ResetPath or warped).
    bool HasPath() const;
    // Distance left along the path, metres: a straight-line estimate until the path is planned,
    // exact over the next few corners and a lower bound beyond them; once arrived, what was left
    // (about the stopping distance); 0 after a warp or ResetPath.
    float RemainingDistance() const;
    // While stopped the agent slows to a stop but keeps its path; clearing it walks on.
    bool IsStopped() const { return _state.stopped; }
    void SetStopped(bool stopped);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavSystem;
    // Runtime state, owned by the navigation system; copies start afresh.
    struct State {
        State() = default;
        State(const State&) : State() {} // a copied component starts off the mesh
        State& operator=(const State&) = default;

        NavSystem* system = nullptr;
        int crowdIndex = -1;          // in the crowd while on the mesh
        glm::vec3 lastWritten{0.0f};  // the transform position the agent last wrote
        glm::vec3 destination{0.0f};  // latest accepted destination (on the mesh)
        glm::vec3 requested{0.0f};    // the destination the crowd is walking to
        float remaining = 0.0f;       // along the path, from the last update
        bool hasDestination = false;  // accepted and not yet reached or dropped
        bool destinationSent = false; // the crowd has been asked for `destination`
        bool stopped = false;
    };
    State _state;
};

} // namespace engine
