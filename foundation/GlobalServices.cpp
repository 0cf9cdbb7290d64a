/*
 * Copies the asset's templates into the current World, checking each reference only when its turn
 * comes, so objects made before a missing one stay in the World.
 */
#include "foundation/GlobalServices.h"

#include <stdexcept>

#include "engine/core/World.h"

GS_REGISTER_TYPE(game::GlobalServices)

namespace game {

void GlobalServices::Init() const {
    engine::World& world = engine::World::Current();
    for (size_t i = 0; i < globalServices.size(); ++i) {
        const engine::Object* tpl = globalServices[i].Get();
        // The number is the zero-based list position: an empty second entry is reported as #1.
        if (!tpl) throw std::runtime_error("GlobalServices: service template #" + std::to_string(i) + " is missing");
        engine::Object& service = world.Instantiate(*tpl);
        world.DontDestroyOnLoad(service);
        service.SetName("~ " + tpl->Name() + " ~");
    }
    const engine::Object* core = gameCore.Get();
    if (!core) throw std::runtime_error("GlobalServices: the game core template is missing");
    engine::Object& coreObject = world.Instantiate(*core);
    world.DontDestroyOnLoad(coreObject);
}

} // namespace game
