#pragma once

#include <string>
#include <vector>

#include "engine/reflect/Reflect.h"
#include "loot/LootEntry.h"
#include "progression/LevelDataRecords.h"

namespace game {

// One step of a level node's upgrade list: what it costs to go from level i to i + 1.
struct NodeLevelInfo {
    // May be empty or hold zero amounts (a free step).
    std::vector<LootEntry> cost;

    // The price text of a pay zone: "{amount}<sprite name={iconLabel}>" per entry with an amount
    // above 0, one per line; empty for a free step.
    std::string BuildUpgradeLabel() const;
    // The bonus text beside the rewarded button: each amount times `part`, rounded up, with the
    // kind's asset name in lower case as the sprite name.
    std::string BuildRewardedBonus(float part) const;
    // The sum of the amounts; a step whose sum is 0 or less is free.
    int TotalAmount() const;

    // `amount` × `part` in single precision, rounded up to a whole number.
    static int PartOf(int amount, float part);

    static void Describe(engine::TypeBuilder<NodeLevelInfo>& t) { t.Field("cost", &NodeLevelInfo::cost); }
};

} // namespace game
