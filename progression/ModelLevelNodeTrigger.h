#pragma once

#include "engine/core/Ref.h"
#include "progression/APayZone.h"
#include "progression/ModelLevelNode.h"

namespace game {

// The pay zone of a ModelLevelNode, placed on the node's object or below it; the currency paid
// flies from the avatar to the node.
class ModelLevelNodeTrigger : public APayZone<ModelLevelNode> {
public:
    ModelLevelNodeTrigger() = default;
    ModelLevelNodeTrigger(const ModelLevelNodeTrigger& other) : APayZone(other) {}

    // The nearest ModelLevelNode on this object or its ancestors (inactive ones too), cached.
    ModelLevelNode* Node();

    static void Describe(engine::TypeBuilder<ModelLevelNodeTrigger>& t) {
        t.Base<APayZone<ModelLevelNode>>();
    }

protected:
    ModelLevelNode* ZoneNode() override { return Node(); }
    engine::Transform* PaymentDestination() override;

private:
    engine::Ref<ModelLevelNode> _node;
};

} // namespace game
