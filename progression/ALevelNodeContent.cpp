/*
 * Finds the level node above a station and hands out its level and upgrade channel in two ways.
 * NodeLevel and NodeUpgraded throw when there is no node, while the Find methods, published as
 * properties under the same names, return null. All of them go through Node, which caches what it
 * finds.
 */
#include "progression/ALevelNodeContent.h"

#include <stdexcept>

#include "progression/ModelLevelNode.h"

namespace game {

void ALevelNodeContent<void>::Describe(engine::TypeBuilder<ALevelNodeContent>& t) {
    t.Base<ModelBehaviour>()
        .Property<&ALevelNodeContent::FindNodeLevel>("NodeLevel")
        .Property<&ALevelNodeContent::FindNodeUpgraded>("NodeUpgraded");
}

ModelLevelNode* ALevelNodeContent<void>::Node() {
    // A failed search leaves _node empty, so the next call searches again; a found node is reused
    // for as long as the reference holds.
    if (!_node) _node = GetComponentInParent<ModelLevelNode>(true);
    return _node.Get();
}

namespace {
[[noreturn]] void NoNode(const engine::Component& c) {
    throw std::logic_error(c.TypeName() + " on '" + c.GetObject().Name() + "' lies outside any level node");
}
} // namespace

ObservableData<int>& ALevelNodeContent<void>::NodeLevel() {
    if (ModelLevelNode* n = Node()) return n->NodeLevel();
    NoNode(*this);
}

ObservableChannel& ALevelNodeContent<void>::NodeUpgraded() {
    if (ModelLevelNode* n = Node()) return n->NodeUpgraded();
    NoNode(*this);
}

int ALevelNodeContent<void>::Level() {
    ModelLevelNode* n = Node();
    return n ? n->NodeLevel().Value() : 0;
}

ObservableData<int>* ALevelNodeContent<void>::FindNodeLevel() {
    ModelLevelNode* n = Node();
    return n ? &n->NodeLevel() : nullptr;
}

ObservableChannel* ALevelNodeContent<void>::FindNodeUpgraded() {
    ModelLevelNode* n = Node();
    return n ? &n->NodeUpgraded() : nullptr;
}

} // namespace game
