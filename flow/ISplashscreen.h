#pragma once

#include <string>

#include "engine/tasks/Task.h"

namespace game {

// The screen that covers a level change.
class ISplashscreen {
public:
    virtual ~ISplashscreen() = default;
    // Shows the splash with `label`; completes 200 ms later.
    virtual engine::Task<> Show(std::string label) = 0;
    virtual void Hide() = 0;
};

} // namespace game
