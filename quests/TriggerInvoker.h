#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "foundation/Filter.h"
#include "quests/TriggerHitbox.h"

namespace game {

// A point carried by a moving object (the player) that hit boxes detect.
class TriggerInvoker : public engine::Component {
public:
    static ::game::Filter<TriggerInvoker>& Filter();
    // One test pass against every enabled hit box; run by the trigger system.
    void TickUpdate();
    bool IsInside(const TriggerHitbox* box) const;

    static void Describe(engine::TypeBuilder<TriggerInvoker>&) {}

protected:
    void OnEnable() override { Filter().Add(this); }
    void OnDisable() override { Filter().Remove(this); }

private:
    // Hit boxes this invoker is inside (few: a plain list beats a set here). Weak handles: a box
    // may be destroyed while we are inside it.
    std::vector<engine::Ref<TriggerHitbox>> _pendingBoxes;
};

} // namespace game
