#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/prefs/Prefs.h"
#include "reactive/ObservableData.h"

namespace game {

namespace ObservableUtils {

namespace detail {

// Keys live for the whole run: a binding's writer refers to its key, and a binding lasts as
// long as its observable. The set of keys the game binds is small and fixed by its content.
const std::string& InternKey(std::string_view key);

// The stored value of `key` as text, for messages.
std::string DescribeStored(const std::string& key);

// Storage kinds: bool as the integer 1 or 0, int, float and text as themselves, any other
// kind as its JSON text.
template <class T>
constexpr bool kStoredDirectly = std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                                 std::is_same_v<T, float> || std::is_same_v<T, std::string>;

template <class T>
std::string DescribeValue(const T& v) {
    if constexpr (std::is_same_v<T, bool>)
        return v ? "true" : "false";
    else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float>)
        return std::to_string(v);
    else if constexpr (std::is_same_v<T, std::string>)
        return "\"" + v + "\"";
    else
        return ValueToJson(v).dump();
}

// The stored value of `key`, or `def` when the key is missing. A value of another kind, or a
// JSON text that does not read as a T, gives `def` and says why in `problem`.
template <class T>
T LoadPref(const std::string& key, const T& def, std::string& problem) {
    const engine::Prefs& prefs = engine::Prefs::Get();
    const std::optional<engine::Prefs::Value> stored = prefs.Find(key);
    if (!stored) return def;
    using Raw = std::conditional_t<std::is_same_v<T, bool>, int,
                                   std::conditional_t<kStoredDirectly<T>, T, std::string>>;
    const Raw* raw = std::get_if<Raw>(&*stored);
    if (!raw) {
        problem = "is not of the kind it is saved as";
        return def;
    }
    if constexpr (std::is_same_v<T, bool>) {
        return *raw > 0;
    } else if constexpr (kStoredDirectly<T>) {
        return *raw;
    } else {
        try {
            return ValueFromJson<T>(nlohmann::json::parse(*raw));
        } catch (const std::exception& e) {
            problem = std::string("does not read as its value (") + e.what() + ")";
            return def;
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

// Every value is sound.
struct AnyValue {};

} // namespace detail

// Reports a stored value the game cannot use (`why`: what is wrong with it) and the value used
// instead; the first report keeps a copy of the store as it was.
void ReportUnsoundPref(std::string_view key, std::string_view stored, std::string_view why,
                       std::string_view used);

// Binds `self` to the preference key `name`: loads the stored value (or `def` when the key is
// missing) into `self`, then writes every later event's value back under `name`. The writer is
// called at once on subscribing, so the loaded value is written back immediately; Touch() and
// Invoke(v) write too. Never asks for a save itself (the store commits every change at the end
// of the frame it was made in).
//
// `sound(v)` returns the nearest value that makes sense for the key (v itself when it does).
// A stored value of the wrong kind, unreadable JSON or a value `sound` changes is reported,
// and `self` gets `def` or the sound value, which replaces the stored one.
// There is no unbind: the binding lasts as long as `self`.
template <class T, class Sound = detail::AnyValue>
void ConnectPref(ObservableData<T>& self, std::string_view name, const std::type_identity_t<T>& def,
                 Sound sound = {}) {
    const std::string& key = detail::InternKey(name);
    std::string problem;
    T loaded = detail::LoadPref<T>(key, def, problem);
    if constexpr (!std::is_same_v<Sound, detail::AnyValue>) {
        if (problem.empty()) {
            T nearest = sound(loaded);
            if (!(nearest == loaded)) {
                problem = "is out of the range that makes sense";
                loaded = std::move(nearest);
            }
        }
    }
    if (!problem.empty())
        ReportUnsoundPref(key, detail::DescribeStored(key), problem, detail::DescribeValue(loaded));
    self.SetValue(std::move(loaded));
    const std::string* k = &key;
    self.Subscribe(
        typename ObservableData<T>::Callback([k](const T& value) { detail::StorePref(*k, value); }));
}

} // namespace ObservableUtils

} // namespace game
