#include "service_points/ModelWorker.h"

#include "engine/core/Object.h"
#include "engine/nav/NavAgent.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"

namespace game {

namespace {
// Slower than this the worker is standing and keeps its heading.
constexpr float kTurnSpeed = 0.5f;
// The share of the way to the walking direction the heading turns each frame.
constexpr float kTurnRate = 0.1f;
} // namespace

void ModelWorker::Describe(engine::TypeBuilder<ModelWorker>& t) {
    t.Base<ModelBehaviour>().Member("Speed", &ModelWorker::Speed);
}

::game::Filter<ModelWorker>& ModelWorker::Filter() {
    return Locator::Filter<ModelWorker>();
}

void ModelWorker::OnEnable() {
    Filter().Add(this);
}

void ModelWorker::OnDisable() {
    Filter().Remove(this);
}

engine::NavAgent* ModelWorker::Agent() {
    if (!_agent.IsSet()) _agent = engine::Ref<engine::NavAgent>(GetComponent<engine::NavAgent>());
    return _agent.Get();
}

void ModelWorker::Tick() {
    engine::NavAgent* agent = Agent();
    if (!agent) return;
    const glm::vec3 velocity = agent->Velocity();
    const float speed = glm::length(velocity);
    Speed.SetValue(agent->speed > 0.0f ? speed / agent->speed : 0.0f);
    if (speed > kTurnSpeed) {
        engine::Transform& t = GetTransform();
        const glm::vec3 forward = t.Forward();
        const glm::vec3 heading = forward + (glm::vec3(velocity.x, 0.0f, velocity.z) - forward) * kTurnRate;
        if (glm::length(heading) > 1e-5f) t.SetForward(heading);
    }
    if (!agent->IsOnNavMesh()) return;
    if (engine::Transform* target = GetTarget()) agent->SetDestination(target->Position());
}

void ModelWorker::Init(const glm::vec3& position, const glm::quat& rotation) {
    engine::NavAgent* agent = Agent();
    // Off the mesh the agent stays where it was: the worker is still put in its place.
    if (!agent || !agent->Warp(position)) GetTransform().SetPosition(position);
    GetTransform().SetRotation(rotation);
}

} // namespace game
