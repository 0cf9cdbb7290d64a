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

// Base of station behaviours tied to a ProgressionNode asset. ANodeContent<> has the node's
// level; ANodeContent<TLevelData> adds a tuning record per level.
template <class TLevelData = void>
class ANodeContent;

template <>
class ANodeContent<void> : public ModelBehaviour {
public:
    std::shared_ptr<ProgressionNode> node;

    // node->NodeLevel(); throws std::logic_error without a node.
    ObservableData<int>& NodeLevel();
    // node->NodeUpgraded(); throws std::logic_error without a node.
    ObservableChannel& NodeUpgraded();
    // The level, or 0 without a node.
    int Level() { return node ? node->NodeLevel().Value() : 0; }

    static void Describe(engine::TypeBuilder<ANodeContent>& t);

private:
    ObservableData<int>* FindNodeLevel() { return node ? &node->NodeLevel() : nullptr; }
    ObservableChannel* FindNodeUpgraded() { return node ? &node->NodeUpgraded() : nullptr; }
};

template <class TLevelData>
class ANodeContent : public ANodeContent<void> {
public:
    std::vector<TLevelData> levels;

    // The record of the node's current level (read afresh each time).
    TLevelData LevelData() { return LevelRecord(levels, Level()); }

    static void Describe(engine::TypeBuilder<ANodeContent>& t) {
        t.template Base<ANodeContent<void>>().Field("levels", &ANodeContent::levels);
    }
};

} // namespace game
