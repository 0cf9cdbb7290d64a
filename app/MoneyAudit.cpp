/*
 * Passes balance calls on to the service kept in _inner. Receive and TryPay, the two that can
 * change an amount, read it before and after the call and hand the difference to Count, so the
 * books follow what the service did, not what was asked. Callers come in through the Locator slot
 * that Install takes over, which also sets _inner.
 */
#include "app/MoneyAudit.h"

#include <climits>
#include <map>

#include "engine/prefs/Prefs.h"
#include "foundation/Locator.h"
#include "loot/LootableDefinition.h"

namespace game {

MoneyAudit::~MoneyAudit() {
    // Gives the slot back only while this object still holds it, so a service attached later stays
    // in place.
    if (Locator::Resolve<ILootableBalance>() == this) Locator::Single<ILootableBalance>().Attach(_inner);
}

void MoneyAudit::Install() {
    ILootableBalance* current = Locator::Resolve<ILootableBalance>();
    // Wrapping itself would make _inner point here, and each forwarded call would recurse without
    // end.
    if (!current || current == this) return;
    _inner = current;
    Locator::Single<ILootableBalance>().Attach(this);
}

void MoneyAudit::Count(const char* what, const std::string& guid, long amount) {
    if (amount == 0) return;
    engine::Prefs& prefs = engine::Prefs::Get();
    const std::string key = std::string("audit.") + what + "." + guid;
    const long total = long(prefs.GetInt(key, 0)) + amount;
    // Held at INT_MAX because the store keeps an int.
    prefs.SetInt(key, total > INT_MAX ? INT_MAX : int(total));
}

void MoneyAudit::Receive(const LootableDefinition& type, int amount) {
    // The change as it really happened (the balance saturates rather than wrap).
    const long before = _inner->GetAmount(type);
    _inner->Receive(type, amount);
    const long change = long(_inner->GetAmount(type)) - before;
    if (change > 0)
        Count("earned", type.guid, change);
    else
        Count("cleared", type.guid, -change);
}

int MoneyAudit::GetAmount(const LootableDefinition& type) {
    return _inner->GetAmount(type);
}

bool MoneyAudit::CanPay(const std::vector<LootEntry>& cost) {
    return _inner->CanPay(cost);
}

bool MoneyAudit::TryPay(const std::vector<LootEntry>& cost) {
    // Keyed by guid, so a currency listed twice in the cost is read once and its whole change
    // counted once: entries of 30 and 20 give one "spent" of 50.
    std::map<std::string, std::pair<const LootableDefinition*, long>> before;
    for (const LootEntry& e : cost)
        if (e.type) before.try_emplace(e.type->guid, e.type.get(), long(_inner->GetAmount(*e.type)));
    // A refused payment returns before anything is counted.
    if (!_inner->TryPay(cost)) return false;
    for (const auto& [guid, was] : before) {
        const long change = long(_inner->GetAmount(*was.first)) - was.second;
        if (change < 0)
            Count("spent", guid, -change);
        else
            Count("earned", guid, change); // a cost that pays out: counted, so the books still add up
    }
    return true;
}

ObservableData<std::string>& MoneyAudit::BalanceLabel() {
    return _inner->BalanceLabel();
}

} // namespace game
