#pragma once

#include <string>
#include <vector>

#include "loot/LootEntry.h"
#include "reactive/ObservableData.h"

namespace game {

class LootableDefinition;

// The player's balances: one whole amount per currency kind, kept in the preference store.
class ILootableBalance {
public:
    virtual ~ILootableBalance() = default;
    // Adds `amount` (may be negative) to the kind, then saves and refreshes the label.
    virtual void Receive(const LootableDefinition& type, int amount) = 0;
    // The kind's amount; a kind never seen is entered with 0 (written with the next save).
    virtual int GetAmount(const LootableDefinition& type) = 0;
    // Whether every kind in the cost is covered. An empty cost can always be paid.
    virtual bool CanPay(const std::vector<LootEntry>& nextUpgradeCost) = 0;
    // Pays the whole cost and saves, or changes nothing and answers false.
    virtual bool TryPay(const std::vector<LootEntry>& upgradeCost) = 0;
    // The balance as text for the interface.
    virtual ObservableData<std::string>& BalanceLabel() = 0;
};

} // namespace game
