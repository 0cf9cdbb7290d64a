#pragma once

#include "stacking/StackableId.h"

namespace game {

class Stackable;

// Hands out fresh items.
class IStackableSpawner {
public:
    virtual ~IStackableSpawner() = default;
    // An item of kind `id` from its template's pool: active, scale 1, unrotated, not Ready. Throws
    // std::out_of_range naming the kind when the stackable database has no template for it.
    virtual Stackable& Spawn(StackableId id) = 0;
};

} // namespace game
