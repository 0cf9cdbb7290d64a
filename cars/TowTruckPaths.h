#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transient.h"

namespace engine {
class SplinePath;
}

namespace game {

// One tow-truck route: in along splineEnter to where the car is set down, out along splineExit.
class TowTruckPaths : public engine::Component {
public:
    engine::Ref<engine::SplinePath> splineEnter;
    engine::Ref<engine::SplinePath> splineExit;

    // Both paths are set; when not, says which is missing, once.
    bool Check();

    static void Describe(engine::TypeBuilder<TowTruckPaths>& t);

private:
    engine::Transient<bool> _reported;
};

} // namespace game
