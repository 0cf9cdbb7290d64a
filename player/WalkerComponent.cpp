/*
 * Turns joystick states into a stored direction and moves the navigation agent along it on every
 * post-update. OnJoystick only records _moveDirection and Tick applies it, so the avatar walks on
 * between joystick events until a Release or a near-zero Move clears the direction.
 */
#include "player/WalkerComponent.h"

#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "foundation/LoopUtil.h"

GS_REGISTER_TYPE(game::WalkerComponent)

namespace game {

void WalkerComponent::Describe(engine::TypeBuilder<WalkerComponent>& t) {
    t.Field("walkSpeed", &WalkerComponent::walkSpeed)
        .AtLeast(0)
        .Member("MoveSpeed", &WalkerComponent::MoveSpeed);
}

void WalkerComponent::OnCreate() {
    _agent = GetComponent<engine::NavAgent>();
    LoopUtil::SubscribePostUpdate(engine::Action::Bind<&WalkerComponent::Tick>(this), _tick);
}

// The avatar's body: the first child of the walker's object.
engine::Transform* WalkerComponent::Body() {
    auto& t = GetTransform();
    return t.ChildCount() > 0 ? t.GetChild(0) : nullptr;
}

void WalkerComponent::OnJoystick(JoystickState state) {
    switch (state.action) {
    case JoystickEvent::Release:
        MoveSpeed.SetValue(0.0f);
        _moveDirection = glm::vec3(0.0f);
        break;
    case JoystickEvent::Move: {
        MoveSpeed.SetValue(1.0f);
        // The stick's y becomes z, so a stick value of (0, 1) means forward as seen from the
        // walker's own rotation.
        const glm::vec3 dir = GetTransform().Rotation() * glm::vec3(state.value.x, 0.0f, state.value.y);
        // A near-zero vector cannot be normalized, so the avatar stops and its body keeps the last
        // facing.
        if (glm::length(dir) <= 0.00001f) {
            _moveDirection = glm::vec3(0.0f);
            break;
        }
        // Only the body child turns; the walker's rotation, against which the stick is read, stays
        // as it is.
        if (engine::Transform* body = Body()) body->SetForward(dir);
        _moveDirection = glm::normalize(dir);
        break;
    }
    case JoystickEvent::Press: break;
    }
}

void WalkerComponent::Tick() {
    // Only a time scale of zero or less is below the smallest positive float, so this skips
    // movement while time stands still.
    if (engine::Time::Get().TimeScale() < std::numeric_limits<float>::denorm_min()) return;
    engine::NavAgent* agent = _agent.Get();
    if (agent && agent->IsOnNavMesh()) agent->Move(_moveDirection * walkSpeed * LoopUtil::Delta());
}

} // namespace game
