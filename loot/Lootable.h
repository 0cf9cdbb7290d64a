#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"
#include "tween/EZ.h"

namespace game {

class LootableDefinition;
class LooterComponent;

// One note or coin of a currency kind, pooled per kind. It is idle in its pool, flying (a hop,
// a collection flight, a pile's or a stream's flight) or lying on the ground, where looters
// collect it and the camera culls it. Only lying loot is in Filter().
class Lootable : public engine::Component {
public:
    // Its kind; set on every spawn. Kinds are assets and outlive their notes.
    const LootableDefinition* Definition = nullptr;

    // Loot lying in the world, collectable.
    static game::Filter<Lootable>& Filter();

    // Makes it a note of `definition` at scale 1 with no rotation.
    void Init(const LootableDefinition& definition);
    // Leaves the lying loot and goes back to its kind's pool.
    void Remove();
    // Collects itself when `looter` is strictly closer than its lootDistance on the ground.
    void Tick(LooterComponent& looter);
    // The collection flight: 0.3 s towards a point 1 unit above the looter, followed every frame;
    // on arrival the looter's OnLoot is raised with this kind.
    void Loot(LooterComponent& looter);
    // Off screen it shrinks away over 0.3 s and goes back to its pool (not without a camera).
    void RemoveIfCulled();

    // The ground hop of a dropped unit [(x, y, z) world]: 0.3 s on an arc of height 2, growing
    // from 0 with an overshoot; then it lies at `to`.
    void Hop(const glm::vec3& from, const glm::vec3& to);
    // The coin flight: from `start` up to `middle` (0.3 s, growing from 0 to 1) and down to
    // `end` (0.3 s, shrinking to 0) on arcs of height 1, turning through random rotations; then a
    // light haptic pulse and back to the pool. Positions [(x, y, z) world].
    void Fly(const glm::vec3& start, const glm::vec3& middle, const glm::vec3& end);
    // The tween that moves this note, fresh (a running one is cleared). It is cleared whenever
    // the note is returned or disabled, so callbacks on it never touch an idle note.
    EZ& Motion();

    bool IsLying() const;
    // Level unload: every lying unit back to its pool; units still hopping go back when they land.
    static void RemoveDropped();

protected:
    void OnDisable() override;

private:
    void Homing(const EZData& d);
    void Shrink(const EZData& d);
    void HopStep(const EZData& d);
    void FlyOut(const EZData& d);
    void FlyIn(const EZData& d);
    void SetScale(float s);

    // A copy never shares the running tween.
    engine::Transient<EZ> _motion;
    // The running flight (kept here so that flights allocate nothing).
    glm::vec3 _from{0.0f}, _middle{0.0f}, _to{0.0f};
    glm::quat _rotations[3]{};
    engine::Ref<LooterComponent> _looter;
    // Unloads seen when the running hop began.
    unsigned _hopEpoch = 0;
    static unsigned s_unloads;
};

} // namespace game
