#include "engine/prefs/Prefs.h"

namespace engine {

Prefs& Prefs::Get() {
    static Prefs prefs;
    return prefs;
}

std::optional<Prefs::Value> Prefs::Find(std::string_view key) const {
    auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    return it->second;
}

int Prefs::GetInt(std::string_view key, int def) const {
    auto it = _values.find(key);
    return it != _values.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : def;
}
float Prefs::GetFloat(std::string_view key, float def) const {
    auto it = _values.find(key);
    return it != _values.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : def;
}
std::string Prefs::GetString(std::string_view key, std::string_view def) const {
    auto it = _values.find(key);
    return it != _values.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second)
                                                                                   : std::string(def);
}
void Prefs::SetInt(std::string_view key, int v) { _values.insert_or_assign(std::string(key), v); }
void Prefs::SetFloat(std::string_view key, float v) { _values.insert_or_assign(std::string(key), v); }
void Prefs::SetString(std::string_view key, std::string_view v) {
    _values.insert_or_assign(std::string(key), std::string(v));
}
bool Prefs::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }
void Prefs::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it != _values.end()) _values.erase(it);
}
void Prefs::DeleteAll() { _values.clear(); }
void Prefs::Save() {}

} // namespace engine
