#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// The key-value preference store: integers, floats and texts by key. Values live in memory;
// Save() asks for the changed keys to reach disk at the end of the current frame.
// Without an open file the store is memory-only (tests, headless runs that ask for it).
class Prefs {
public:
    // The process-wide store.
    static Prefs& Get();

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Asks for the changed keys to reach disk.
    void Save();

    using Value = std::variant<int, float, std::string>;
    std::optional<Value> Find(std::string_view key) const;

private:
    std::map<std::string, Value, std::less<>> _values;
};

} // namespace engine
