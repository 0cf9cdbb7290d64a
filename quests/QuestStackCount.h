#pragma once

#include "engine/core/Ref.h"
#include "quests/AQuestCount.h"
#include "stacking/StackableId.h"

namespace game {

class StackComponent;

// Asks for `count` items of kind `id` carried in `stack` at once (items in flight do not count).
class QuestStackCount : public AQuestCount {
public:
    engine::Ref<StackComponent> stack;
    int count = 0;
    StackableId id{};
    bool showProgress = true;

    bool ShowProgress() override { return showProgress; }
    // Carried items of kind `id`; 0 without a stack.
    int Current() override;
    int Target() override { return count; }

    static void Describe(engine::TypeBuilder<QuestStackCount>& t);
};

} // namespace game
