/*
 * Links a pay zone to the node above it: the node is looked up on first use, and its transform is
 * where paid currency flies, or null without a node.
 */
#include "progression/ModelLevelNodeTrigger.h"

GS_REGISTER_TYPE(game::ModelLevelNodeTrigger)

namespace game {

ModelLevelNode* ModelLevelNodeTrigger::Node() {
    if (!_node) _node = GetComponentInParent<ModelLevelNode>(true);
    return _node.Get();
}

engine::Transform* ModelLevelNodeTrigger::PaymentDestination() {
    ModelLevelNode* node = Node();
    return node ? &node->Transform() : nullptr;
}

} // namespace game
