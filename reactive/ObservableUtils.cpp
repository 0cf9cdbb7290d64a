#include "reactive/ObservableUtils.h"

#include <functional>
#include <set>

namespace game::ObservableUtils::detail {

const std::string& InternKey(std::string_view key) {
    // Node-based: the strings never move once inserted.
    static std::set<std::string, std::less<>> keys;
    auto it = keys.find(key);
    if (it == keys.end()) it = keys.emplace(key).first;
    return *it;
}

} // namespace game::ObservableUtils::detail
