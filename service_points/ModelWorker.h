#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"
#include "reactive/ModelBehaviour.h"
#include "reactive/ObservableData.h"

namespace engine {
class NavAgent;
class Transform;
} // namespace engine

namespace game {

// A hired hand that walks the navigation mesh for one station. A worker only walks: stations
// react to the stack or rope holder it carries below it. So a worker's whole behaviour is its
// subclass's choice of target, asked once per frame by the worker runner.
class ModelWorker : public ModelBehaviour {
public:
    // Walking-animation speed: the agent's speed over its top speed; views bind to it by name.
    ObservableData<float> Speed{0.0f};

    // Where to walk now, asked once per frame while on the navigation mesh; the destination is
    // renewed each frame, so a moving point is followed. Null keeps the last destination.
    virtual engine::Transform* GetTarget() = 0;
    // The per-frame step (from the worker runner).
    void Tick();
    // Puts the worker at `position` on the mesh, turned to `rotation`.
    void Init(const glm::vec3& position, const glm::quat& rotation);

    // The agent on this object, found on first use; null without one.
    engine::NavAgent* Agent();

    // Every enabled worker.
    static ::game::Filter<ModelWorker>& Filter();

    static void Describe(engine::TypeBuilder<ModelWorker>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Transient<engine::Ref<engine::NavAgent>> _agent;
};

} // namespace game
