#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/core/Transient.h"

namespace game {

template <class T>
class PrefabPool;
class LootableDefinition;
class ModelCar;
class ModelCarCustomer;

// The level's car customers: every car set down on a used spot gets exactly one, in the frame it
// is set down (retried each frame while no waiting point or cashier point is there), and every
// customer is ticked once a frame in the early pass. The level's unload removes them all.
class CarCustomerSystem : public engine::Component {
public:
    engine::Ref<ModelCarCustomer> prefab;
    // What customers pay in.
    std::shared_ptr<LootableDefinition> lootable;

    void Tick();
    // A customer for `car` at its customerPoint; null when none can be made now.
    ModelCarCustomer* Spawn(ModelCar* car);

    static void Describe(engine::TypeBuilder<CarCustomerSystem>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnUnload();
    bool HasCustomer(const ModelCar& car) const;

    engine::Transient<PrefabPool<ModelCarCustomer>*> _pool;
    engine::Subscription _tick, _onUnload;
};

} // namespace game
