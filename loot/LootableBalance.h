#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"
#include "engine/reflect/Reflect.h"
#include "loot/ILootableBalance.h"

namespace game {

// The balance service. All amounts live in one preference, a JSON object of amounts by kind
// guid ({"money":120}). A change updates the amounts and the label at once and asks the store
// to save; the record itself is written once, just before the store commits (the end of the
// frame, the app going to the background, quitting), however many units the frame credited.
// Writing it allocates nothing once its text has reached its size.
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
    // Times the record has been written into the store (tests, benchmarks).
    uint64_t RecordWrites() const { return _recordWrites; }

    static void Describe(engine::TypeBuilder<LootableBalance>& t) {}

protected:
    // Attaches, then loads (so a failing load still leaves a working, empty balance).
    void OnCreate() override;
    // Writes a change not yet written, so a balance that goes (a quit, a teardown) loses nothing.
    void OnDestroy() override;

private:
    int& Entry(const LootableDefinition& type);
    int& Entry(const std::string& guid);
    void SaveAndRefresh();
    // Before each commit: the record, if it changed since the last write.
    void WriteRecord();

    std::map<std::string, int, std::less<>> _data;
    // Each kind's guid as a JSON member name ("\"money\":"), made by the JSON library when the
    // kind is first entered.
    std::map<std::string, std::string, std::less<>> _memberNames;
    ObservableData<std::string> _balanceLabel;
    std::string _label;
    std::string _record;
    bool _unsaved = false;
    uint64_t _recordWrites = 0;
    engine::Subscription _beforeCommit;
};

} // namespace game
