/*
 * Moves agents by testing them against conveyor boxes. One subscription runs Tick, which reads a
 * conveyor's bounds once and then checks every agent's current position, so a push by one conveyor
 * can bring an agent into the next one's box within the same frame.
 */
#include "stacking/ServiceAgentConveyorSystem.h"

#include "engine/physics/Collider.h"
#include "engine/reflect/Reflect.h"
#include "foundation/LoopUtil.h"
#include "stacking/AgentConveyor.h"
#include "stacking/ConveyorAgentComponent.h"

GS_REGISTER_TYPE(game::ServiceAgentConveyorSystem)

namespace game {

void ServiceAgentConveyorSystem::OnCreate() {
    LoopUtil::SubscribePostLateUpdate(LoopUtil::Callback::Bind<&ServiceAgentConveyorSystem::Tick>(this),
                                      _tick);
}

void ServiceAgentConveyorSystem::Tick() {
    const float dt = LoopUtil::Delta();
    for (AgentConveyor* conveyor : AgentConveyor::Filter()) {
        engine::Collider* collider = conveyor->Collider();
        if (!collider) continue;
        const engine::Bounds box = collider->WorldBounds();
        // direction acts as a velocity: with a length of 2 and a dt of 0.02 the agent moves 0.04.
        for (ConveyorAgentComponent* agent : ConveyorAgentComponent::Filter())
            if (box.Contains(agent->Position())) agent->Translate(conveyor->direction * dt);
    }
}

} // namespace game
