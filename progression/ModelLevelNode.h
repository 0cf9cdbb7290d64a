#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/core/Transient.h"
#include "engine/render/Sprite.h"
#include "progression/NodeLevelInfo.h"
#include "reactive/ModelBehaviour.h"

namespace engine {
class Transform;
}

namespace game {

class ModelLevelNodeTrigger;

// One buildable and upgradable station of a level: its level (0 = not built, persisted under
// "building_" + id), the price of each step and its place in the tree of nodes. The station's
// behaviour lives in ALevelNodeContent components on this object or below it; the pay zone
// (ModelLevelNodeTrigger) below it buys the steps.
class ModelLevelNode : public ModelBehaviour {
public:
    // Persistence id; must differ between all nodes of all levels.
    std::string id;
    // The node this one depends on; available once the parent has reached `parentLevel`.
    engine::Ref<ModelLevelNode> parent;
    int parentLevel = 1;
    // Given to an available node when it is created (a stored higher level stays).
    int initialLevel = 0;
    // Entry i is the step from level i to i + 1; the highest level is the list's length.
    std::vector<NodeLevelInfo> upgrades;
    std::string labelBuild = "BUILD";
    std::shared_ptr<engine::Sprite> iconBuild;
    std::string labelUpgrade = "UPGRADE";
    std::shared_ptr<engine::Sprite> iconUpgrade;
    // The step may be granted for a rewarded advertisement when the player cannot pay.
    bool allowRewarded = true;
    // Title in analytics events; empty reports nothing.
    std::string analyticsName;

    // The level; bound to its key on first use, so it can be read before this node is created.
    ObservableData<int>& NodeLevel();
    // Raised just before each step raises the level.
    ObservableChannel& NodeUpgraded() { return _nodeUpgraded; }
    engine::Transform& Transform() { return GetTransform(); }
    // The pay zone: the first ModelLevelNodeTrigger on this object or below it (inactive ones
    // too), cached once found; null when there is none.
    ModelLevelNodeTrigger* UI();
    // The step from the current level, or null at the highest level (or a negative one).
    const NodeLevelInfo* NextUpgrade();
    // No parent, or the parent has reached `parentLevel`.
    bool Available();
    // Nodes whose parent is this one, in the order they were created.
    const std::vector<engine::Ref<ModelLevelNode>>& Children() const { return _childs; }

    // Takes the next step: raises NodeUpgraded, reports the step to analytics, then raises the
    // level (stored, and the store asked to save). Does nothing at the highest level.
    void Upgrade();

    static std::string PrefKey(const std::string& id) { return "building_" + id; }
    static void Describe(engine::TypeBuilder<ModelLevelNode>& t);

protected:
    void OnCreate() override;

private:
    // Binds the level to its key and applies `initialLevel`; once, parent first, so the result
    // does not depend on which of the two objects the scene creates first.
    void EnsureLevel();
    void OnLevel(const int& level);

    ObservableData<int> _nodeLevel{0};
    ObservableChannel _nodeUpgraded;
    engine::Transient<std::vector<engine::Ref<ModelLevelNode>>> _childs;
    engine::Transient<engine::Ref<ModelLevelNodeTrigger>> _ui;
    engine::Transient<bool> _levelBound;
    engine::Transient<bool> _binding;
    engine::Subscription _onLevel;
};

} // namespace game
