#pragma once

#include "engine/core/Component.h"
#include "stacking/IStackableSpawner.h"

namespace game {

// Hands out pooled items through the stackable database. Attached to the IStackableSpawner slot
// from creation to destruction.
class ServiceStackableSpawner : public engine::Component, public IStackableSpawner {
public:
    // The kind's template from the database, an item from that template's pool, built as `id`.
    // Allocates nothing once the pool is warm.
    Stackable& Spawn(StackableId id) override;

    static void Describe(engine::TypeBuilder<ServiceStackableSpawner>&) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace game
