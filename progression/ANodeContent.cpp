/*
 * Reaches the level and upgrade channel through the assigned progression node. The public getters
 * throw without one, while the properties of the same names use the Find methods, which return
 * null instead.
 */
#include "progression/ANodeContent.h"

#include <stdexcept>

#include "engine/core/Object.h"

namespace game {

void ANodeContent<void>::Describe(engine::TypeBuilder<ANodeContent>& t) {
    t.Base<ModelBehaviour>()
        .Field("node", &ANodeContent::node)
        .Property<&ANodeContent::FindNodeLevel>("NodeLevel")
        .Property<&ANodeContent::FindNodeUpgraded>("NodeUpgraded");
}

ObservableData<int>& ANodeContent<void>::NodeLevel() {
    // The error names the component's type and its object, which tells where the node must be
    // assigned.
    if (!node)
        throw std::logic_error(TypeName() + " on '" + GetObject().Name() + "' has no progression node");
    return node->NodeLevel();
}

ObservableChannel& ANodeContent<void>::NodeUpgraded() {
    if (!node)
        throw std::logic_error(TypeName() + " on '" + GetObject().Name() + "' has no progression node");
    return node->NodeUpgraded();
}

} // namespace game
