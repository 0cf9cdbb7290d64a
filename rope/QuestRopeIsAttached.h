#pragma once

#include "engine/core/Ref.h"
#include "quests/AQuest.h"

namespace game {

class ModelNodedRope;

// Done while `rope` is out (or, with `invert`, while it is stowed).
class QuestRopeIsAttached : public AQuest {
public:
    engine::Ref<ModelNodedRope> rope;
    bool invert = false;

    bool Done() override;
    static void Describe(engine::TypeBuilder<QuestRopeIsAttached>& t);
};

} // namespace game
