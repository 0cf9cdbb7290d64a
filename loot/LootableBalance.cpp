#include "loot/LootableBalance.h"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/prefs/Prefs.h"
#include "foundation/Locator.h"
#include "loot/LootableDefinition.h"
#include "reactive/ObservableUtils.h"

GS_REGISTER_TYPE(game::LootableBalance)

namespace game {

namespace {

int Saturate(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

std::map<std::string, int, std::less<>> ParseRecord(const std::string& text) {
    const auto fail = [](const std::string& why) {
        return PrefValueError("Preference \"" + std::string(LootableBalance::Key) +
                              "\" does not hold a balance record: " + why);
    };
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) throw fail("not JSON");
    if (!j.is_object()) throw fail("not a JSON object");
    std::map<std::string, int, std::less<>> data;
    for (const auto& [guid, value] : j.items()) {
        bool fits = false;
        if (value.is_number_unsigned())
            fits = value.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max());
        else if (value.is_number_integer())
            fits = value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                   value.get<int64_t>() <= std::numeric_limits<int>::max();
        if (!fits) throw fail("the amount of \"" + guid + "\" is not a 32-bit whole number");
        data.emplace(guid, static_cast<int>(value.get<int64_t>()));
    }
    return data;
}

} // namespace

void LootableBalance::OnCreate() {
    Locator::Single<ILootableBalance>().Attach(this);
    Load();
}

void LootableBalance::OnDestroy() {
    Locator::Single<ILootableBalance>().Detach(this);
}

void LootableBalance::Load() {
    _data.clear();
    const std::string stored = engine::Prefs::Get().GetString(Key);
    if (stored.empty()) {
        _balanceLabel.SetValue("0");
        return;
    }
    _data = ParseRecord(stored);
    SaveAndRefresh();
}

int& LootableBalance::Entry(const LootableDefinition& type) {
    auto it = _data.find(type.guid);
    if (it == _data.end()) it = _data.emplace(type.guid, 0).first;
    return it->second;
}

void LootableBalance::Receive(const LootableDefinition& type, int amount) {
    int& value = Entry(type);
    // Amounts stop at the int range rather than wrapping round to the other sign.
    value = Saturate(int64_t(value) + amount);
    SaveAndRefresh();
}

int LootableBalance::GetAmount(const LootableDefinition& type) {
    return Entry(type);
}

bool LootableBalance::CanPay(const std::vector<LootEntry>& cost) {
    for (size_t i = 0; i < cost.size(); ++i) {
        if (!cost[i].type) continue;
        // A kind named twice must be covered for both entries together, or paying would go
        // below zero.
        int64_t need = 0;
        bool seenBefore = false;
        for (size_t k = 0; k < cost.size(); ++k) {
            if (!cost[k].type || cost[k].type->guid != cost[i].type->guid) continue;
            if (k < i) seenBefore = true;
            need += cost[k].amount;
        }
        if (seenBefore) continue;
        if (Entry(*cost[i].type) < need) return false;
    }
    return true;
}

bool LootableBalance::TryPay(const std::vector<LootEntry>& cost) {
    if (!CanPay(cost)) return false;
    for (const LootEntry& e : cost) {
        if (!e.type) continue;
        int& value = Entry(*e.type);
        value = Saturate(int64_t(value) - e.amount);
    }
    SaveAndRefresh();
    return true;
}

void LootableBalance::SaveAndRefresh() {
    engine::Prefs& prefs = engine::Prefs::Get();
    prefs.SetString(Key, nlohmann::json(_data).dump());
    prefs.Save();
    std::string label;
    for (const auto& [guid, amount] : _data)
        label += std::to_string(amount);
    // An empty balance reads as nothing owned, as on a first run.
    _balanceLabel.SetValue(label.empty() ? "0" : label);
}

} // namespace game
