#pragma once

#include <vector>

#include "engine/core/Transient.h"
#include "quests/AQuest.h"

namespace game {

// The player's body is strictly within `radius` of this quest's object, on the ground plane.
class QuestVisitTrigger : public AQuest {
public:
    float radius = 2.0f;
    bool Done() override;
    // `arrowTargets`, or else this quest's own object: the place to visit.
    TargetList GuideTargets() override;
    static void Describe(engine::TypeBuilder<QuestVisitTrigger>& t);

private:
    engine::Transient<std::vector<engine::Ref<engine::Object>>> _self;
};

} // namespace game
