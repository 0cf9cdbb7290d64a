#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/tasks/Task.h"

namespace game {

class ModelLevelNode;

// Ties the decoration below it (its direct children) to a node. Before the node is built the
// decoration is hidden (targetState true) or shown (false). When the node is built it grows in
// (or shrinks away) in a wave that spreads from the node at spawnSpeed, then the navigation
// surface is asked to rebuild, the binder removes itself (with the decoration, for false) and
// two seconds later asks for a second rebuild; rebuilds still due when the node goes are dropped.
// A node already built when the scene starts gets its decoration's final state at once, without
// the wave. It never reverses.
class NodeVegetationBinder : public engine::Component {
public:
    // Length of each child's grow or shrink [seconds].
    static constexpr float GrowSeconds = 0.3f;

    engine::Ref<ModelLevelNode> parent;
    // Speed of the wave [units per second; Limits: > 0].
    float spawnSpeed = 15.0f;
    bool targetState = true;

    // Seconds after the build at which `child` starts to grow: its ground distance from the
    // parent node over spawnSpeed.
    float WaveDelay(const engine::Transform& child) const;

    static void Describe(engine::TypeBuilder<NodeVegetationBinder>& t);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnLevel(const int& level);
    void Grow();
    // The finishing steps; keeps nothing of the binder, which is gone before they end.
    static engine::Task<> Finish(engine::Ref<engine::Object> object, bool targetState, double waitSeconds);

    engine::Transient<bool> _prepareDone;
    engine::Transient<bool> _finishing;
    engine::Subscription _onLevel;
};

} // namespace game
