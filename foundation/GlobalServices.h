#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/reflect/Reflect.h"

namespace game {

// The global-services asset: the service templates, created in list order, then the game core.
class GlobalServices : public engine::Asset {
public:
    engine::Ref<engine::Object> gameCore;
    std::vector<engine::Ref<engine::Object>> globalServices;

    // Creates every service (each survives scene loads, named "~ <template> ~"), then the game
    // core. A template that cannot be created ends the bootstrap there.
    void Init() const;

    static void Describe(engine::TypeBuilder<GlobalServices>& t) {
        t.Field("gameCore", &GlobalServices::gameCore).Field("globalServices", &GlobalServices::globalServices);
    }
};

} // namespace game
