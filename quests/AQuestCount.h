#pragma once

#include "quests/AQuest.h"

namespace game {

// A quest that counts towards a target; the window can show its progress.
class AQuestCount : public AQuest {
public:
    virtual bool ShowProgress() = 0;
    virtual int Current() = 0;
    virtual int Target() = 0;
    bool Done() override { return Current() >= Target(); }

    static void Describe(engine::TypeBuilder<AQuestCount>& t);
};

} // namespace game
