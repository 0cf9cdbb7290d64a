#pragma once

#include "engine/core/Subscription.h"
#include "engine/core/Transient.h"
#include "engine/tasks/Task.h"
#include "progression/ALevelNodeContent.h"

namespace game {

// The content of a level's final node: once the node is built (or found built when the scene
// starts), the level finishes `delay` seconds of game time later.
class ModelLevelWin : public ALevelNodeContent<> {
public:
    // Seconds of scaled time between building and finishing.
    float delay = 1.0f;

    static void Describe(engine::TypeBuilder<ModelLevelWin>& t);

protected:
    void OnCreate() override;

private:
    void OnLevel(const int& level);

    engine::Transient<engine::TaskId> _finishing;
    engine::Subscription _level;
};

} // namespace game
