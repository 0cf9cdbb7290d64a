#pragma once

#include "engine/tasks/Task.h"
#include "loot/LootEntry.h"

namespace engine {
class Transform;
}

namespace game {

// Streams of notes flying between two places when money changes hands. Only a picture: the
// callers change the balances.
class ILootAnimations {
public:
    virtual ~ILootAnimations() = default;
    // Flies min(prefab.amount, 50) notes of prefab.type from `src` to `dest`, slowly at first,
    // then faster. Completes when the last note has been launched (not when it lands); at once
    // for an amount <= 0. Each note reads `dest` when it is launched.
    virtual engine::Task<> Animate(LootEntry prefab, engine::Transform& src, engine::Transform& dest) = 0;
};

} // namespace game
