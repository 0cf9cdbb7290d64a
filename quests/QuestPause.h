#pragma once

#include "quests/AQuest.h"

namespace game {

// Waits `Pause` seconds of game time from when it becomes current.
class QuestPause : public AQuest {
public:
    float Pause = 1.0f;
    bool Done() override;
    void Enter() override;
    static void Describe(engine::TypeBuilder<QuestPause>& t);

private:
    float _timer = 0.0f;
};

} // namespace game
