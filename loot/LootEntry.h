#pragma once

#include <memory>
#include <utility>

#include "engine/reflect/Reflect.h"
#include "loot/LootableDefinition.h"

namespace game {

// An amount of one currency kind. Costs and rewards are lists of entries, each kind at most once.
// JSON: {"type": "Definitions/Money", "amount": 40}.
struct LootEntry {
    std::shared_ptr<LootableDefinition> type;
    int amount = 0;

    LootEntry() = default;
    LootEntry(std::shared_ptr<LootableDefinition> type, int amount) : type(std::move(type)), amount(amount) {}

    static void Describe(engine::TypeBuilder<LootEntry>& t) {
        t.Field("type", &LootEntry::type).Field("amount", &LootEntry::amount).AtLeast(0);
    }
};

} // namespace game
