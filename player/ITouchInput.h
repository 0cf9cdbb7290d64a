#pragma once

#include "player/JoystickState.h"

namespace game {

// Pointer and key movement as joystick states for exactly one listener.
class ITouchInput {
public:
    virtual ~ITouchInput() = default;
    // Makes `listener` the only listener; "A listener already exists" if one is registered.
    virtual void Register(JoystickListener listener) = 0;
    // Clears the listener; "Another joystick listener is registered" if `listener` is not it.
    virtual void Release(JoystickListener listener) = 0;
    // Ends a press as a pointer-up would, sending Release to the listener.
    virtual void Release() = 0;
};

} // namespace game
