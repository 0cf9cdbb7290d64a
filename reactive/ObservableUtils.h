#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/prefs/Prefs.h"
#include "reactive/ObservableData.h"

namespace game {

// A stored preference that cannot be read as the bound observable's kind of value.
class PrefValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace ObservableUtils {

namespace detail {

// Keys live for the whole run: a binding's writer refers to its key, and a binding lasts as
// long as its observable. The set of keys the game binds is small and fixed by its content.
const std::string& InternKey(std::string_view key);

// Storage kinds: bool as the integer 1 or 0, int, float and text as themselves, any other
// kind as its JSON text.
template <class T>
constexpr bool kStoredDirectly = std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                                 std::is_same_v<T, float> || std::is_same_v<T, std::string>;

template <class T>
T LoadPref(const std::string& key, const T& def) {
    const engine::Prefs& prefs = engine::Prefs::Get();
    if constexpr (std::is_same_v<T, bool>) {
        return prefs.GetInt(key, def ? 1 : 0) > 0;
    } else if constexpr (std::is_same_v<T, int>) {
        return prefs.GetInt(key, def);
    } else if constexpr (std::is_same_v<T, float>) {
        return prefs.GetFloat(key, def);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return prefs.GetString(key, def);
    } else {
        if (!prefs.HasKey(key)) return def;
        try {
            return ValueFromJson<T>(nlohmann::json::parse(prefs.GetString(key)));
        } catch (const std::exception& e) {
            throw PrefValueError("Preference \"" + key + "\" does not hold a readable value: " + e.what());
        }
    }
}

template <class T>
void StorePref(const std::string& key, const T& value) {
    engine::Prefs& prefs = engine::Prefs::Get();
    if constexpr (std::is_same_v<T, bool>) {
        prefs.SetInt(key, value ? 1 : 0);
    } else if constexpr (std::is_same_v<T, int>) {
        prefs.SetInt(key, value);
    } else if constexpr (std::is_same_v<T, float>) {
        prefs.SetFloat(key, value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        prefs.SetString(key, value);
    } else {
        prefs.SetString(key, ValueToJson(value).dump()); // an empty value is "null"
    }
}

} // namespace detail

// Binds `self` to the preference key `name`: loads the stored value (or `def` when the key is
// missing) into `self`, then writes every later event's value back under `name`. The writer is
// called at once on subscribing, so the loaded value is written back immediately; Touch() and
// Invoke(v) write too. Never saves the store to disk.
//
// Throws PrefValueError when a value stored as JSON cannot be read; `self` then keeps its
// value and no writer is subscribed. There is no unbind: the binding lasts as long as `self`.
template <class T>
void ConnectPref(ObservableData<T>& self, std::string_view name, const std::type_identity_t<T>& def) {
    const std::string& key = detail::InternKey(name);
    T loaded = detail::LoadPref<T>(key, def);
    self.SetValue(std::move(loaded));
    const std::string* k = &key;
    self.Subscribe(
        typename ObservableData<T>::Callback([k](const T& value) { detail::StorePref(*k, value); }));
}

} // namespace ObservableUtils

} // namespace game
