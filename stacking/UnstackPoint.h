#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "foundation/Filter.h"
#include "reactive/ObservableEvent.h"
#include "stacking/StackableId.h"

namespace game {

// A place where carried items are handed over: a stack closer than `radius` (on the ground
// plane, strictly) gives it one item a frame of the first kind in Needs that it carries.
class UnstackPoint : public engine::Component {
public:
    // Reach in world units.
    float radius = 2.0f;
    // Kinds wanted here, in order of preference; set by the owning station.
    std::vector<StackableId> Needs;
    // Raised with the kind of every item handed over, before the item flies off to the point.
    ObservableEvent<StackableId> OnUnstack;

    // Every enabled unstack point.
    static ::game::Filter<UnstackPoint>& Filter();

    static void Describe(engine::TypeBuilder<UnstackPoint>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace game
