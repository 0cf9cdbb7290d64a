/*
 * Turns a level announcement into a timed chain of one-shot particle effects. The whole chain is
 * queued at once and held in one handle, which a new announcement or the component's destruction
 * clears.
 */
#include "progression/NodeUpgradeFx.h"

#include "engine/core/Object.h"
#include "foundation/PoolingUtils.h"

GS_REGISTER_TYPE(game::NodeUpgradeFx)

namespace game {

void UpgradeFxEntry::Describe(engine::TypeBuilder<UpgradeFxEntry>& t) {
    t.Field("fx", &UpgradeFxEntry::fx)
        .Field("offset", &UpgradeFxEntry::offset)
        .Field("delay", &UpgradeFxEntry::delay)
        .AtLeast(0);
}

void NodeUpgradeFx::Describe(engine::TypeBuilder<NodeUpgradeFx>& t) {
    t.Base<AViewModel<int>>().Field("sequence", &NodeUpgradeFx::sequence);
}

void NodeUpgradeFx::OnValue(const int& value) {
    if (value <= 0) return;
    _ez.Clear();
    _ez = EZ::Spawn();
    const engine::Ref<engine::Object> view(&GetObject());
    for (const UpgradeFxEntry& entry : sequence) {
        // Delays add up along the chain: entries of 0.5 and 1 play 0.5 and 1.5 seconds after the
        // start.
        _ez.Delay(entry.delay);
        // The effect and offset are copied because the call runs after this loop has ended; the
        // position is read when the effect plays, so a moved view is followed.
        _ez.Call([view, fx = entry.fx, offset = entry.offset](EZData) {
            if (engine::ParticleEffect* prefab = fx.Get())
                PoolingUtils::PlayOneShot(*prefab, view->GetTransform().Position() + offset);
        });
    }
}

void NodeUpgradeFx::OnDestroy() {
    // Queued steps read the view's position, so they must not outlive it.
    _ez.Clear();
}

} // namespace game
