#pragma once

#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class ModelCar;

// What one car template is made from.
struct CarDefinition {
    // The car template (empty until one is set).
    engine::Ref<ModelCar> Prefab;

    static void Describe(engine::TypeBuilder<CarDefinition>& t);
};

} // namespace game
