#pragma once

#include "engine/core/Ref.h"
#include "progression/ALevelNodeContent.h"
#include "quests/AQuestCount.h"
#include "quests/IQuestEventHandler.h"

namespace game {

// Counts the services finished at one point while it is the current quest.
class QuestServicePointDoneCount : public AQuestCount, public IQuestEventHandler<EventPointServiceDone> {
public:
    engine::Ref<ALevelNodeContent<>> nodeContent;
    int TargetAmount = 1;
    // Never reset: counts on from where it stood.
    int amount = 0;

    bool ShowProgress() override { return true; }
    int Current() override { return amount; }
    int Target() override { return TargetAmount; }
    void PushEvent(EventPointServiceDone e) override;

    static void Describe(engine::TypeBuilder<QuestServicePointDoneCount>& t);
};

} // namespace game
