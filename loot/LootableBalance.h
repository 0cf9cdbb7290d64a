#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/reflect/Reflect.h"
#include "loot/ILootableBalance.h"

namespace game {

// The balance service. All amounts live in one preference, a JSON object of amounts by kind
// guid ({"money":120}), rewritten and saved after every change; the store commits once at the
// end of the frame however many changes the frame made.
class LootableBalance : public engine::Component, public ILootableBalance {
public:
    static constexpr std::string_view Key = "___lootable_balance";

    void Receive(const LootableDefinition& type, int amount) override;
    int GetAmount(const LootableDefinition& type) override;
    bool CanPay(const std::vector<LootEntry>& nextUpgradeCost) override;
    bool TryPay(const std::vector<LootEntry>& upgradeCost) override;
    ObservableData<std::string>& BalanceLabel() override { return _balanceLabel; }

    // Reads the stored balance into memory: an absent or empty record is an empty balance
    // (label "0"); a readable one is written back at once. A record that is not a JSON object
    // is reported and read as an empty balance; a negative amount as none, one beyond the int
    // range as the largest int, one that is not a whole number as none (each reported too).
    void Load();
    // The amounts by kind guid, in guid order.
    const std::map<std::string, int, std::less<>>& Amounts() const { return _data; }

    static void Describe(engine::TypeBuilder<LootableBalance>& t) {}

protected:
    // Attaches, then loads (so a failing load still leaves a working, empty balance).
    void OnCreate() override;
    void OnDestroy() override;

private:
    int& Entry(const LootableDefinition& type);
    void SaveAndRefresh();

    std::map<std::string, int, std::less<>> _data;
    ObservableData<std::string> _balanceLabel;
};

} // namespace game
