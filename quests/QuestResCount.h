#pragma once

#include <memory>

#include "quests/AQuestCount.h"

namespace game {

class LootableDefinition;

// The balance of `type` reaches `requiredAmount`.
class QuestResCount : public AQuestCount {
public:
    std::shared_ptr<LootableDefinition> type;
    int requiredAmount = 0;
    bool showProgress = true;
    bool ShowProgress() override { return showProgress; }
    int Current() override;
    int Target() override { return requiredAmount; }
    // `pointerTarget`, else the first arrow target that is a pile still holding money, else the
    // first arrow target.
    engine::Object* GuidePointer() override;
    static void Describe(engine::TypeBuilder<QuestResCount>& t);
};

} // namespace game
