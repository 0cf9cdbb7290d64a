#include "engine/ui/UiBehaviour.h"

#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

AUiBehaviour* AUiBehaviour::Of(Component& c) {
    // Few component types exist; a short list beats hashing.
    static std::vector<std::pair<const std::type_info*, bool>> known;
    const std::type_info* t = &typeid(c);
    for (const auto& [type, ui] : known)
        if (type == t) return ui ? static_cast<AUiBehaviour*>(&c) : nullptr;
    auto* ui = dynamic_cast<AUiBehaviour*>(&c);
    known.emplace_back(t, ui != nullptr);
    return ui;
}

} // namespace engine
