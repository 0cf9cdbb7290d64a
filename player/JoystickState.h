#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Delegate.h"
#include "engine/core/Enum.h"

namespace game {

enum class JoystickEvent : int32_t { Press = 0, Move = 1, Release = 2 };

// Direction and strength in screen axes (x right, y up); from touch its length is at most 1.
struct JoystickState {
    glm::vec2 value{0.0f};
    JoystickEvent action = JoystickEvent::Press;
};

using JoystickListener = engine::Delegate<void(JoystickState)>;

} // namespace game

GS_ENUM_TRAITS(game::JoystickEvent, Press, Move, Release);
