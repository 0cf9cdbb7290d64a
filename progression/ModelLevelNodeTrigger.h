#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "progression/APayZone.h"
#include "progression/ModelLevelNode.h"

namespace game {

// The pay zone of a ModelLevelNode, placed on the node's object or below it; the currency paid
// flies from the avatar to the node.
class ModelLevelNodeTrigger : public APayZone<ModelLevelNode> {
public:
    // The nearest ModelLevelNode on this object or its ancestors (inactive ones too), cached.
    ModelLevelNode* Node();

    static void Describe(engine::TypeBuilder<ModelLevelNodeTrigger>& t) {
        t.Base<APayZone<ModelLevelNode>>();
    }

protected:
    ModelLevelNode* ZoneNode() override { return Node(); }
    engine::Transform* PaymentDestination() override;

private:
    engine::Transient<engine::Ref<ModelLevelNode>> _node;
};

} // namespace game
