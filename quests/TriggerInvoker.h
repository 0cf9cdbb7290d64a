#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "foundation/Filter.h"
#include "quests/TriggerHitbox.h"

namespace game {

// A point carried by a moving object (the player) that hit boxes detect, with the carrier's
// footprint around it: a person judges standing on a pad by the feet, not by the body's centre.
class TriggerInvoker : public engine::Component {
public:
    // Radius of the footprint on the ground [metres, >= 0]: a hit box counts the invoker while
    // this circle touches its box seen from above (and the point is within its height). 0: a point.
    float radius = 0.0f;

    static ::game::Filter<TriggerInvoker>& Filter();
    // One test pass against every enabled hit box; run by the trigger system.
    void TickUpdate();
    bool IsInside(const TriggerHitbox* box) const;

    static void Describe(engine::TypeBuilder<TriggerInvoker>& t) {
        t.Field("radius", &TriggerInvoker::radius).AtLeast(0);
    }

protected:
    void OnEnable() override { Filter().Add(this); }
    void OnDisable() override { Filter().Remove(this); }

private:
    // Hit boxes this invoker is inside (few: a plain list beats a set here). Weak handles: a box
    // may be destroyed while we are inside it.
    std::vector<engine::Ref<TriggerHitbox>> _pendingBoxes;
};

} // namespace game
