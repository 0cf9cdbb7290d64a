#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "engine/particles/ParticleEffect.h"
#include "reactive/AViewModel.h"
#include "tween/EZ.h"

namespace game {

// One step of an upgrade effect: wait `delay` seconds after the previous step, then play `fx`
// once at the view's position + `offset`.
struct UpgradeFxEntry {
    engine::Ref<engine::ParticleEffect> fx;
    glm::vec3 offset{0.0f};
    float delay = 0.0f;

    static void Describe(engine::TypeBuilder<UpgradeFxEntry>& t);
};

// Plays its sequence of one-shot effects whenever the node's level (normally `NodeLevel`) is
// announced above 0: when it binds for a built node, on each upgrade and on each re-announcement
// by the parent node. A new announcement restarts the sequence from its first entry.
class NodeUpgradeFx : public AViewModel<int> {
public:
    std::vector<UpgradeFxEntry> sequence;

    // The running sequence (tests).
    const EZ& Running() const { return _ez; }

    static void Describe(engine::TypeBuilder<NodeUpgradeFx>& t);

protected:
    void OnValue(const int& value) override;
    void OnDestroy() override;

private:
    engine::Transient<EZ> _ez;
};

} // namespace game
