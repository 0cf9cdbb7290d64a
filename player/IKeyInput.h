#pragma once

#include "engine/core/Delegate.h"
#include "engine/input/KeyCode.h"

namespace game {

// Calls a listener when its key goes down (at most one per frame).
class IKeyInput {
public:
    virtual ~IKeyInput() = default;
    virtual void Register(engine::KeyCode key, engine::Action listener) = 0;
    virtual void Release(engine::KeyCode key, engine::Action listener) = 0;
};

} // namespace game
