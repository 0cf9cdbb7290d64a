/*
 * Shows or removes decoration when a node is built. OnStart puts the children in their waiting
 * state and subscribes to the node's level; the first level above 0 then either sets the final
 * state at once or starts the wave. Both paths end in Finish, a task that works without the binder
 * because it destroys it on the way. The flags _prepareDone and _finishing choose the path and
 * keep it from running twice.
 */
#include "progression/NodeVegetationBinder.h"

#include <cmath>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "progression/INavMeshSurface.h"
#include "progression/ModelLevelNode.h"
#include "tween/EZ.h"

GS_REGISTER_TYPE(game::NodeVegetationBinder)

namespace game {

void NodeVegetationBinder::Describe(engine::TypeBuilder<NodeVegetationBinder>& t) {
    // The lower limit on spawnSpeed keeps the division in WaveDelay away from zero.
    t.Field("parent", &NodeVegetationBinder::parent)
        .Field("spawnSpeed", &NodeVegetationBinder::spawnSpeed)
        .AtLeast(0.001)
        .Field("targetState", &NodeVegetationBinder::targetState);
}

namespace {
// Returns a separate list, so callers do not walk the transform's own child list while they change
// the children.
std::vector<engine::Object*> Decoration(engine::Object& binder) {
    std::vector<engine::Object*> out;
    for (engine::Transform* child : binder.GetTransform().Children())
        out.push_back(&child->GetObject());
    return out;
}

void RequestRebuild() {
    if (auto* nav = Locator::Resolve<INavMeshSurface>()) nav->SetDirty();
}
} // namespace

// At a speed of 15, a child 30 units away waits 2 seconds. Without a node the delay is 0 and the
// children all start together.
float NodeVegetationBinder::WaveDelay(const engine::Transform& child) const {
    const ModelLevelNode* node = parent.Get();
    if (!node) return 0.0f;
    const glm::vec3 a = node->GetTransform().Position();
    const glm::vec3 b = child.Position();
    return std::sqrt(Helper::SqrDistance(a, b)) / spawnSpeed;
}

void NodeVegetationBinder::OnStart() {
    for (engine::Object* child : Decoration(GetObject()))
        child->SetActive(!targetState);
    if (ModelLevelNode* node = parent.Get())
        node->NodeLevel().Subscribe(
            engine::Delegate<void(const int&)>::Bind<&NodeVegetationBinder::OnLevel>(this), _onLevel);
    // Set after the subscription on purpose: a node already built announces its level during
    // Subscribe, and OnLevel must still find the flag false to skip the wave.
    _prepareDone = true;
}

void NodeVegetationBinder::OnDestroy() {
    _onLevel.Reset();
}

void NodeVegetationBinder::OnLevel(const int& level) {
    // Level events repeat on later upgrades and on changes of the parent node; the first one above
    // 0 is the one that counts.
    if (level <= 0 || _finishing) return;
    _finishing = true;
    if (!_prepareDone) {
        for (engine::Object* child : Decoration(GetObject()))
            child->SetActive(targetState);
        engine::Spawn(Finish(engine::Ref<engine::Object>(&GetObject()), targetState, 0.0), parent.Get());
        return;
    }
    Grow();
}

void NodeVegetationBinder::Grow() {
    float farthest = -1.0f;
    // Copied to a local so that the callbacks below capture the value and not the binder, which
    // may be destroyed while they are still due.
    const bool grow = targetState;
    for (engine::Object* child : Decoration(GetObject())) {
        const float delay = WaveDelay(child->GetTransform());
        farthest = std::max(farthest, delay);
        const glm::vec3 scale = child->GetTransform().LocalScale();
        const engine::Ref<engine::Object> ref(child);
        EZ::Spawn()
            .Delay(delay)
            .Call([ref, scale, grow](EZData) {
                // A growing child is set to zero scale before it is activated, otherwise it would
                // appear at full size first. A shrinking one starts from its own scale.
                ref->GetTransform().SetLocalScale(grow ? glm::vec3(0.0f) : scale);
                ref->SetActive(true);
            })
            .Tween(GrowSeconds, [ref, scale, grow](EZData d) {
                // The eased value is held within 0 to 1, so the scale cannot go negative or past
                // the original.
                const float p = std::clamp(d.QuintInOut(), 0.0f, 1.0f);
                ref->GetTransform().SetLocalScale(grow ? scale * p : scale * (1.0f - p));
            });
    }
    // Whole seconds: the farthest child's delay and one more, truncated; nothing without children.
    const double wait = farthest < 0.0f ? 0.0 : std::floor(double(farthest) + 1.0);
    // Owned by the node, which outlives the binder: once the node's level is gone, so are the
    // rebuilds asked for on its behalf.
    engine::Spawn(Finish(engine::Ref<engine::Object>(&GetObject()), targetState, wait), parent.Get());
}

// Static, with arguments taken by value, since the task goes on after the binder is destroyed.
engine::Task<> NodeVegetationBinder::Finish(engine::Ref<engine::Object> object, bool targetState,
                                            double waitSeconds) {
    if (waitSeconds > 0.0) co_await engine::Delay(waitSeconds * 1000.0, engine::Clock::Unscaled);
    RequestRebuild();
    // The object may have gone during the wait; the rebuild requests do not depend on it.
    if (engine::Object* o = object.Get()) {
        if (targetState) {
            std::vector<NodeVegetationBinder*> binders;
            // Collected first and destroyed afterwards, so the object's components are not changed
            // while they are being searched. This takes every binder on the object, not just the
            // one that started the task.
            o->GetComponents(binders);
            for (NodeVegetationBinder* b : binders)
                o->GetWorld().Destroy(*b);
        } else {
            o->GetWorld().Destroy(*o);
        }
    }
    // From here on the task uses neither the object nor the binder.
    co_await engine::Delay(2000.0, engine::Clock::Unscaled);
    RequestRebuild();
}

} // namespace game
