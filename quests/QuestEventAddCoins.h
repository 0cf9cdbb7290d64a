#pragma once

#include <memory>

#include "quests/AQuest.h"

namespace game {

class LootableDefinition;

// Gives `amount` of `res` every time it is asked whether it is done (once, with autoClaim).
class QuestEventAddCoins : public AQuest {
public:
    std::shared_ptr<LootableDefinition> res;
    int amount = 0;
    bool Done() override;
    static void Describe(engine::TypeBuilder<QuestEventAddCoins>& t);
};

} // namespace game
