#pragma once

#include "quests/AQuest.h"

namespace game {

// The player's body is strictly within `radius` of this quest's object, on the ground plane.
class QuestVisitTrigger : public AQuest {
public:
    float radius = 2.0f;
    bool Done() override;
    static void Describe(engine::TypeBuilder<QuestVisitTrigger>& t);
};

} // namespace game
