#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"

namespace game {

class ModelNodedRope;

// Marks a carrier that can pick up and carry rope ends (the player, workers). Stations scan the
// filter of enabled holders for one near a rope end; what a holder has been handed is recorded
// here, apart from the ropes it was told never to record (the exception list).
class RopeHolderComponent : public engine::Component {
public:
    // Records the rope as held, unless the exception list is not empty and names it.
    void Attach(ModelNodedRope& rope);
    void Detach(ModelNodedRope& rope);
    bool Holds(const ModelNodedRope& rope) const;
    // The rope is never recorded as held by this carrier, though it may still be hooked to it.
    void SetException(ModelNodedRope& rope);

    engine::Transform& Transform() const { return GetTransform(); }
    // Holds at least one rope that still exists.
    bool IsAttached() const;
    // The ropes held; a rope destroyed while held drops out.
    const std::vector<engine::Ref<ModelNodedRope>>& Attached() const;

    // Every enabled holder.
    static ::game::Filter<RopeHolderComponent>& Filter();

    static void Describe(engine::TypeBuilder<RopeHolderComponent>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Prune() const;

    mutable engine::Transient<std::vector<engine::Ref<ModelNodedRope>>> _attached;
    engine::Transient<std::vector<engine::Ref<ModelNodedRope>>> _allowed;
};

} // namespace game
