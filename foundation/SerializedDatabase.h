#pragma once

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Enum.h"

namespace game {

// Base of a database record: its key.
template <class T>
struct DatabaseEntry {
    T id{};
};

// Makes sure every declared value of TKey has an entry, adding `def` where one is missing.
struct DictionaryKeyValidator {
    template <engine::DescribedEnum TKey, class TValue, class... Rest>
    static void ValidateKeys(std::map<TKey, TValue, Rest...>& data, const TValue& def) {
        for (const auto& [key, name] : engine::EnumEntries<TKey>())
            if (data.find(key) == data.end()) data.emplace(key, def);
    }
    template <engine::DescribedEnum TKey, class TValue, class... Rest>
    static void ValidateKeys(std::unordered_map<TKey, TValue, Rest...>& data, const TValue& def) {
        for (const auto& [key, name] : engine::EnumEntries<TKey>())
            if (data.find(key) == data.end()) data.emplace(key, def);
    }
};

// One record per value of an enumeration, edited as a list and looked up as a map.
template <engine::DescribedEnum TKey, class TData>
class SerializedDatabase : public engine::Component {
public:
    std::vector<TData> data;
    std::unordered_map<TKey, TData> Database;

    // Editor validation: drops repeated keys (the first of each survives) and adds a record for
    // every declared key that has none.
    void Validate() {
        for (int i = static_cast<int>(data.size()) - 1; i >= 0; --i) {
            const TKey key = data[size_t(i)].id;
            const auto n = std::count_if(data.begin(), data.end(), [&](const TData& d) { return d.id == key; });
            if (n > 1) data.erase(data.begin() + i);
        }
        for (const auto& entry : engine::EnumEntries<TKey>()) {
            // A plain variable, not a structured binding: clang 14 cannot capture those.
            const TKey key = entry.first;
            if (std::none_of(data.begin(), data.end(), [&](const TData& d) { return d.id == key; })) {
                TData record{};
                record.id = key;
                data.push_back(record);
            }
        }
    }

    // Builds the map; a later record with the same key replaces an earlier one.
    void BuildDatabase() {
        Database.clear();
        for (const TData& record : data) Database.insert_or_assign(record.id, record);
    }

protected:
    void OnStart() override { BuildDatabase(); }
};

} // namespace game
