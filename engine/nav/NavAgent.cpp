/*
 * Forwards an agent's calls to its World's NavSystem, which shares _state with it. OnEnable adds
 * the agent to the system and OnDisable removes it. While _state.system is null, queries that need
 * the system return false or zero and most commands do nothing.
 */
#include "engine/nav/NavAgent.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/nav/NavSystem.h"

namespace engine {

void NavAgent::OnEnable() {
    GetWorld().System<NavSystem>().Add(*this);
}

void NavAgent::OnDisable() {
    if (_state.system) _state.system->Remove(*this);
}

// Without a system only the transform moves, and the result is false because no mesh point was
// found.
bool NavAgent::Warp(const glm::vec3& position) {
    if (!_state.system) {
        GetTransform().SetPosition(position);
        return false;
    }
    return _state.system->Warp(*this, position);
}

bool NavAgent::SetDestination(const glm::vec3& position) {
    return _state.system && _state.system->SetDestination(*this, position);
}

glm::vec3 NavAgent::Destination() const {
    return _state.destination;
}

void NavAgent::ResetPath() {
    if (_state.system) _state.system->ResetPath(*this);
}

void NavAgent::Move(const glm::vec3& offset) {
    if (_state.system) _state.system->Move(*this, offset);
}

glm::vec3 NavAgent::Velocity() const {
    return _state.system ? _state.system->Velocity(*this) : glm::vec3(0.0f);
}

void NavAgent::SetVelocity(const glm::vec3& velocity) {
    if (_state.system) _state.system->SetVelocity(*this, velocity);
}

bool NavAgent::IsOnNavMesh() const {
    return _state.system && _state.system->IsOnNavMesh(*this);
}

bool NavAgent::PathPending() const {
    return _state.system && _state.system->PathPending(*this);
}

bool NavAgent::HasPath() const {
    return _state.hasDestination && IsOnNavMesh() && !PathPending();
}

float NavAgent::RemainingDistance() const {
    return _state.remaining;
}

// Without a system the flag is stored directly, so IsStopped still reports what was asked for.
void NavAgent::SetStopped(bool stopped) {
    if (_state.system)
        _state.system->SetStopped(*this, stopped);
    else
        _state.stopped = stopped;
}

} // namespace engine
