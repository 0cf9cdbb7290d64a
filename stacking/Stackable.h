#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Transient.h"
#include "foundation/PrefabPool.h"
#include "stacking/StackableId.h"
#include "tween/EZ.h"

namespace game {

// One item that can be carried: a pooled object of a kind, a weight and a height. Items stay
// directly under their pool's holder, whose transform is the identity, so their local and world
// positions are the same; they are never reparented.
class Stackable : public engine::Component {
public:
    // The item's height in a column, in world units.
    float height = 0.5f;

    // The pool that made the item and takes it back (null for an item no pool made).
    engine::Transient<game::PrefabPool<Stackable>*> PrefabPool;
    // Lies where it can be picked; false while pooled, flying or carried.
    engine::Transient<bool> Ready;
    engine::Transient<StackableId> Id;
    // The capacity the item uses, from the database when built.
    engine::Transient<int32_t, 1> Weight;

    // Called on every item taken from a pool: remembers the pool and the kind, takes the weight
    // from the database (kept when none is attached), scale 1, no rotation.
    void Build(game::PrefabPool<Stackable>* pool, StackableId id);
    // Places the item at `posSrc` [(x, y, z), world] where it can be picked.
    void Init(const glm::vec3& posSrc);
    // Clears Ready, stops any animation and returns the item to its pool (an item no pool made
    // is deactivated). Throws "Couldn't remove reparented objects" if it was moved elsewhere.
    void Remove();
    // The leaving flight: 0.3 s along an arc of `arcHeight` to `posTo`, swelling then shrinking
    // to half size; then Remove.
    void TweenRemove(const glm::vec3& posTo, float arcHeight);

    static void Describe(engine::TypeBuilder<Stackable>& t);

private:
    friend class StackComponent;
    // Pose at the start of the current flight and where it ends.
    engine::Transient<glm::vec3, 0> _from;
    engine::Transient<glm::vec3, 0> _to;
    engine::Transient<glm::quat, 1, 0, 0, 0> _fromRot;
    engine::Transient<glm::quat, 1, 0, 0, 0> _toRot;
    engine::Transient<float> _arc;
    engine::Transient<EZ> _tween;
};

} // namespace game
