#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "engine/reflect/Reflect.h"
#include "foundation/GuidAsset.h"
#include "foundation/PrefabPool.h"

namespace game {

class Lootable;

// A currency kind (money), identified by its guid, and the template of the note or coin that
// stands for one unit of it in the world. Its notes are pooled: one pool per template.
class LootableDefinition : public GuidAsset {
public:
    // The object of one unit in flight or on the ground (a template, never a scene object).
    engine::Ref<Lootable> prefab;
    // The name of this kind's picture in the rich-text sprite sheet (price labels).
    std::string iconLabel;

    // The pool of `prefab`, made on first use. Throws "Couldn't use scene object as poolable
    // prefab" for a scene object, and std::logic_error when no prefab is set.
    PrefabPool<Lootable>& Pool() const;
    // A note from the pool, made this kind's, at scale 1 with no rotation. It is not lying
    // loot: the caller moves it and returns it.
    Lootable& Spawn() const;
    // Drops one unit on the ground: a 0.3 s hop from `posFrom` to `posTo` [(x, y, z) world], after
    // which it lies there and can be collected.
    Lootable& Spawn(const glm::vec3& posFrom, const glm::vec3& posTo) const;
    // Returns a note to the pool.
    void Remove(Lootable& lootable) const;

    static void Describe(engine::TypeBuilder<LootableDefinition>& t);
};

} // namespace game
