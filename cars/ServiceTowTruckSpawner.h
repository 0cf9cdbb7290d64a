#pragma once

#include "cars/ITowTruckSpawner.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transient.h"

namespace game {

template <class T>
class PrefabPool;

// Hands out tow trucks from the pool of one template. Attached to the ITowTruckSpawner slot from
// creation to destruction.
class ServiceTowTruckSpawner : public engine::Component, public ITowTruckSpawner {
public:
    engine::Ref<ModelTowTruck> prefab;

    ModelTowTruck* Spawn() override;

    static void Describe(engine::TypeBuilder<ServiceTowTruckSpawner>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    // Looked up on first use.
    engine::Transient<PrefabPool<ModelTowTruck>*> _pool;
    engine::Transient<bool> _reported;
};

} // namespace game
