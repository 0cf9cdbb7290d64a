#include "loot/LootableBalance.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <variant>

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

// The record in `text`, each amount brought to the nearest sound one: a kind cannot be owed
// (a negative amount is none) and amounts stop at the int range. `problems` lists what had to
// change; a text that is not a JSON object gives an empty balance.
std::map<std::string, int, std::less<>> ParseRecord(const std::string& text, std::string& problems) {
    std::map<std::string, int, std::less<>> data;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        problems = j.is_discarded() ? "is not JSON" : "is not a JSON object";
        return data;
    }
    const auto note = [&](const std::string& guid, const char* what) {
        problems += (problems.empty() ? "has " : ", ") + std::string(what) + " for \"" + guid + "\"";
    };
    for (const auto& [guid, value] : j.items()) {
        if (value.is_number_unsigned()) {
            const uint64_t v = value.get<uint64_t>();
            if (v > uint64_t(std::numeric_limits<int>::max())) note(guid, "an amount beyond the int range");
            data.emplace(guid, Saturate(v > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(v)));
        } else if (value.is_number_integer()) {
            const int64_t v = value.get<int64_t>();
            if (v < 0) note(guid, "a negative amount");
            data.emplace(guid, v < 0 ? 0 : Saturate(v));
        } else {
            note(guid, "an amount that is not a whole number");
        }
    }
    return data;
}

} // namespace

void LootableBalance::OnCreate() {
    Locator::Single<ILootableBalance>().Attach(this);
    engine::Prefs::Get().SubscribeBeforeCommit(engine::Action::Bind<&LootableBalance::WriteRecord>(this),
                                               _beforeCommit);
    Load();
}

void LootableBalance::OnDestroy() {
    Locator::Single<ILootableBalance>().Detach(this);
    _beforeCommit.Reset();
    if (_unsaved) {
        WriteRecord();
        engine::Prefs::Get().Save();
    }
}

void LootableBalance::Load() {
    _data.clear();
    _memberNames.clear();
    _unsaved = false;
    engine::Prefs& prefs = engine::Prefs::Get();
    if (!prefs.HasKey(Key)) {
        _balanceLabel.SetValue("0");
        return;
    }
    const std::optional<engine::Prefs::Value> stored = prefs.Find(Key);
    const std::string* text = std::get_if<std::string>(&*stored);
    std::string problems;
    if (!text)
        problems = "is not a text";
    else if (!text->empty())
        for (const auto& [guid, amount] : ParseRecord(*text, problems))
            Entry(guid) = amount;
    if (!problems.empty())
        ObservableUtils::ReportUnsoundPref(Key, ObservableUtils::detail::DescribeStored(std::string(Key)),
                                           problems, nlohmann::json(_data).dump());
    if (text && text->empty()) {
        _balanceLabel.SetValue("0");
        return;
    }
    SaveAndRefresh();
}

int& LootableBalance::Entry(const LootableDefinition& type) {
    return Entry(type.guid);
}

int& LootableBalance::Entry(const std::string& guid) {
    auto it = _data.find(guid);
    if (it == _data.end()) {
        it = _data.emplace(guid, 0).first;
        _memberNames[guid] = nlohmann::json(guid).dump() + ':';
    }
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
    _unsaved = true;
    // Outside a frame this commits, and so writes the record, at once.
    engine::Prefs::Get().Save();
    _label.clear();
    char digits[16];
    for (const auto& [guid, amount] : _data) {
        const auto end = std::to_chars(digits, digits + sizeof digits, amount).ptr;
        _label.append(digits, end);
    }
    // An empty balance reads as nothing owned, as on a first run.
    _balanceLabel.SetValue(_label.empty() ? "0" : _label);
}

void LootableBalance::WriteRecord() {
    if (!_unsaved) return;
    _unsaved = false;
    // The text nlohmann::json(_data).dump() gives, built in a kept buffer.
    _record.assign(1, '{');
    char digits[16];
    for (const auto& [guid, amount] : _data) {
        if (_record.size() > 1) _record += ',';
        _record += _memberNames.find(guid)->second;
        const auto end = std::to_chars(digits, digits + sizeof digits, amount).ptr;
        _record.append(digits, end);
    }
    _record += '}';
    engine::Prefs::Get().SetString(Key, _record);
    ++_recordWrites;
}

} // namespace game
