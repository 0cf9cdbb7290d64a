#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/nav/NavAgent.h"
#include "player/JoystickState.h"
#include "reactive/ObservableData.h"

namespace game {

// Moves the avatar on the navigation mesh from joystick states: full speed in the stick's
// direction (its strength does not count), stopping at once on release.
class WalkerComponent : public engine::Component {
public:
    float walkSpeed = 5.0f;
    // 1 while moving, 0 when stopped.
    ObservableData<float> MoveSpeed{0.0f};

    void OnJoystick(JoystickState state);
    const glm::vec3& MoveDirection() const { return _moveDirection; }

    static void Describe(engine::TypeBuilder<WalkerComponent>& t);

protected:
    void OnCreate() override;

private:
    void Tick();
    engine::Transform* Body();

    engine::Ref<engine::NavAgent> _agent;
    glm::vec3 _moveDirection{0.0f};
    engine::Subscription _tick;
};

} // namespace game
