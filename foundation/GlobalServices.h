#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"

namespace game {

// The global-services asset: the service templates, created in list order, then the game core.
class GlobalServices : public engine::Asset {
public:
    engine::Ref<engine::Object> gameCore;
    std::vector<engine::Ref<engine::Object>> globalServices;

    // Creates every service (each survives scene loads, named "~ <template> ~"), then the game
    // core. A template that cannot be created ends the bootstrap there.
    void Init() const;
};

} // namespace game
