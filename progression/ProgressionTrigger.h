#pragma once

#include <memory>

#include "progression/APayZone.h"
#include "progression/ProgressionNode.h"

namespace game {

// The pay zone of a ProgressionNode asset; the currency paid flies from the avatar to the zone.
class ProgressionTrigger : public APayZone<ProgressionNode> {
public:
    std::shared_ptr<ProgressionNode> node;

    static void Describe(engine::TypeBuilder<ProgressionTrigger>& t) {
        t.Base<APayZone<ProgressionNode>>().Field("node", &ProgressionTrigger::node);
    }

protected:
    ProgressionNode* ZoneNode() override { return node.get(); }
    engine::Transform* PaymentDestination() override { return &GetTransform(); }
};

} // namespace game
