#pragma once

#include <string>
#include <vector>

#include "loot/ILootableBalance.h"

namespace game {

// Stands in front of the balance service and counts, in the preference store beside the
// balance itself, every amount that enters or leaves it, by currency guid:
//   "audit.earned.<guid>"   what came in,
//   "audit.spent.<guid>"    what paid costs,
//   "audit.cleared.<guid>"  what was taken away otherwise (the balance reset at a level win).
// The counts change in the same frame as the balance and reach disk in the same commit, so
// whenever the process dies, the store holds balance + spent + cleared = earned. The kill
// campaign (scripts/kill-campaign.sh) checks that after every kill.
class MoneyAudit : public ILootableBalance {
public:
    MoneyAudit() = default;
    MoneyAudit(const MoneyAudit&) = delete;
    MoneyAudit& operator=(const MoneyAudit&) = delete;
    // Gives the slot back to the balance service.
    ~MoneyAudit() override;

    // Puts itself in front of the attached balance service, if there is one and it is not this
    // already (a new service replacing the old is wrapped in turn). Once a frame is enough.
    void Install();

    void Receive(const LootableDefinition& type, int amount) override;
    int GetAmount(const LootableDefinition& type) override;
    bool CanPay(const std::vector<LootEntry>& nextUpgradeCost) override;
    bool TryPay(const std::vector<LootEntry>& upgradeCost) override;
    ObservableData<std::string>& BalanceLabel() override;

private:
    static void Count(const char* what, const std::string& guid, long amount);

    // The real service: a global one, alive for the whole run.
    ILootableBalance* _inner = nullptr;
};

} // namespace game
