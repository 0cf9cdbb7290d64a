#pragma once

#include "engine/core/Ref.h"
#include "quests/AQuest.h"

namespace engine {
class Object;
}

namespace game {

class ModelNodedRope;

// Done while `rope`'s tail follows `anchor`.
class QuestRopeConnectedTo : public AQuest {
public:
    engine::Ref<ModelNodedRope> rope;
    engine::Ref<engine::Object> anchor;

    bool Done() override;
    static void Describe(engine::TypeBuilder<QuestRopeConnectedTo>& t);
};

} // namespace game
