#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "foundation/GuidAsset.h"
#include "progression/NodeLevelInfo.h"
#include "reactive/ModelBehaviour.h"

namespace game {

// A level node authored as a data asset instead of a scene object: the same tree, level and
// steps as ModelLevelNode, persisted under "node_" + guid, without analytics. Its creation steps
// (join the parent's children, bind the level, apply `initialLevel`, watch the level) run once,
// on first use, parent first; so they see the preference store the game has opened.
class ProgressionNode : public GuidAsset, public std::enable_shared_from_this<ProgressionNode> {
public:
    std::shared_ptr<ProgressionNode> parent;
    int parentLevel = 1;
    int initialLevel = 0;
    std::vector<NodeLevelInfo> upgrades;
    std::string labelBuild = "BUILD";
    std::shared_ptr<engine::Sprite> iconBuild;
    std::string labelUpgrade = "UPGRADE";
    std::shared_ptr<engine::Sprite> iconUpgrade;
    bool allowRewarded = true;

    ObservableData<int>& NodeLevel();
    ObservableChannel& NodeUpgraded();
    // The nodes whose parent is this one and that have been used; expired ones are skipped.
    const std::vector<std::weak_ptr<ProgressionNode>>& ChildNodes();
    const NodeLevelInfo* NextUpgrade();
    bool Available();
    // As ModelLevelNode::Upgrade, without the analytics report.
    void Upgrade();

    static std::string PrefKey(const std::string& guid) { return "node_" + guid; }
    static void Describe(engine::TypeBuilder<ProgressionNode>& t);

private:
    void EnsureCreated();
    void OnLevel(const int& level);

    ObservableData<int> _nodeLevel{0};
    ObservableChannel _nodeUpgraded;
    std::vector<std::weak_ptr<ProgressionNode>> _childNodes;
    bool _created = false;
    bool _creating = false;
};

} // namespace game
