/*
 * Keeps the list of ropes one carrier has been handed, comparing ropes by address so that each is
 * listed once. Attach and Detach edit the list, while the two readers IsAttached and Attached
 * first drop the ropes that no longer exist. That clean-up inside const readers is why the list is
 * mutable.
 */
#include "rope/RopeHolderComponent.h"

#include <algorithm>

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "rope/ModelNodedRope.h"

GS_REGISTER_TYPE(game::RopeHolderComponent)

namespace game {

namespace {
bool Contains(const std::vector<engine::Ref<ModelNodedRope>>& list, const ModelNodedRope& rope) {
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.Get() == &rope; });
}
} // namespace

void RopeHolderComponent::Describe(engine::TypeBuilder<RopeHolderComponent>&) {}

::game::Filter<RopeHolderComponent>& RopeHolderComponent::Filter() {
    return Locator::Filter<RopeHolderComponent>();
}

void RopeHolderComponent::OnEnable() {
    Filter().Add(this);
}

void RopeHolderComponent::OnDisable() {
    Filter().Remove(this);
}

void RopeHolderComponent::Attach(ModelNodedRope& rope) {
    if (!_allowed.empty() && Contains(_allowed, rope)) return;
    if (!Contains(_attached, rope)) _attached.emplace_back(&rope);
}

void RopeHolderComponent::Detach(ModelNodedRope& rope) {
    std::erase_if(_attached, [&](const auto& r) { return r.Get() == &rope; });
}

bool RopeHolderComponent::Holds(const ModelNodedRope& rope) const {
    return Contains(_attached, rope);
}

// Affects later Attach calls only: a rope already in the list stays there until Detach.
void RopeHolderComponent::SetException(ModelNodedRope& rope) {
    _allowed.emplace_back(&rope);
}

void RopeHolderComponent::Prune() const {
    std::erase_if(_attached, [](const auto& r) { return !r.IsAlive(); });
}

bool RopeHolderComponent::IsAttached() const {
    Prune();
    return !_attached.empty();
}

// Returns the holder's own list, not a copy, so a loop over it must not call Attach or Detach on
// this holder.
const std::vector<engine::Ref<ModelNodedRope>>& RopeHolderComponent::Attached() const {
    Prune();
    return _attached;
}

} // namespace game
