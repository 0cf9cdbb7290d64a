/*
 * Supports binding observables to preferences: keeps key strings at fixed addresses and builds the
 * text reported for unusable stored values.
 */
#include "reactive/ObservableUtils.h"

#include <functional>
#include <set>
#include <variant>

namespace game::ObservableUtils::detail {

const std::string& InternKey(std::string_view key) {
    // Node-based: the strings never move once inserted.
    static std::set<std::string, std::less<>> keys;
    // std::less<> lets find compare the string_view itself, so a key already known builds no
    // std::string.
    auto it = keys.find(key);
    if (it == keys.end()) it = keys.emplace(key).first;
    return *it;
}

// ConnectPref calls this before subscribing its writer, which at once overwrites the stored value.
// A bool is stored as an int, so true reads "the whole number 1".
std::string DescribeStored(const std::string& key) {
    const std::optional<engine::Prefs::Value> v = engine::Prefs::Get().Find(key);
    if (!v) return "nothing";
    if (const int* i = std::get_if<int>(&*v)) return "the whole number " + std::to_string(*i);
    if (const float* f = std::get_if<float>(&*v)) return "the number " + std::to_string(*f);
    return "the text \"" + std::get<std::string>(*v) + "\"";
}

} // namespace game::ObservableUtils::detail

namespace game::ObservableUtils {

void ReportUnsoundPref(std::string_view key, std::string_view stored, std::string_view why,
                       std::string_view used) {
    engine::Prefs::Get().ReportUnsoundValue("\"" + std::string(key) + "\" holds " + std::string(stored) +
                                            ", which " + std::string(why) + "; using " + std::string(used) +
                                            " instead");
}

} // namespace game::ObservableUtils
