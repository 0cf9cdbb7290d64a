/*
 * Keeps the saved level of one step in an upgrade tree and moves it forward. The accessors first
 * pass through EnsureCreated, which prepares the parent, joins its child list and ties the level
 * to its preference. From then on a level change runs OnLevel, which touches the children's
 * levels, because their availability depends on this one.
 */
#include "progression/ProgressionNode.h"

#include <algorithm>

#include "engine/prefs/Prefs.h"
#include "reactive/ObservableUtils.h"

GS_REGISTER_TYPE(game::ProgressionNode)

namespace game {

void ProgressionNode::Describe(engine::TypeBuilder<ProgressionNode>& t) {
    t.Field("guid", &ProgressionNode::guid)
        .Field("parent", &ProgressionNode::parent)
        .Field("parentLevel", &ProgressionNode::parentLevel)
        .AtLeast(0)
        .Field("initialLevel", &ProgressionNode::initialLevel)
        .AtLeast(0)
        .Field("upgrades", &ProgressionNode::upgrades)
        .Field("labelBuild", &ProgressionNode::labelBuild)
        .Field("iconBuild", &ProgressionNode::iconBuild)
        .Field("labelUpgrade", &ProgressionNode::labelUpgrade)
        .Field("iconUpgrade", &ProgressionNode::iconUpgrade)
        .Field("allowRewarded", &ProgressionNode::allowRewarded);
}

void ProgressionNode::EnsureCreated() {
    // _created makes later calls cheap; it is set last, so a half-prepared node is told apart by
    // _creating alone.
    if (_created || _creating) return; // _creating: a parent loop ends here
    _creating = true;
    if (ProgressionNode* p = parent.get()) {
        p->EnsureCreated();
        p->_childNodes.push_back(weak_from_this());
    }
    // A level past the last upgrade is a fully upgraded node.
    const int top = int(upgrades.size());
    // The stored level is clamped to 0..top: with 3 upgrades a saved 7 reads as 3. It is bound
    // before initialLevel is applied, so saved progress above that level is kept.
    ObservableUtils::ConnectPref(_nodeLevel, PrefKey(guid), 0,
                                 [top](int level) { return std::clamp(level, 0, top); });
    // The parent went first, so its level can be read directly here. A locked node does not get
    // its initialLevel.
    if ((!parent || parent->_nodeLevel.Value() >= parentLevel) && _nodeLevel.Value() < initialLevel)
        _nodeLevel.SetValue(initialLevel);
    _creating = false;
    _created = true;
    _nodeLevel.Subscribe(ObservableData<int>::Callback::Bind<&ProgressionNode::OnLevel>(this));
}

void ProgressionNode::OnLevel(const int&) {
    for (const std::weak_ptr<ProgressionNode>& child : _childNodes)
        if (auto c = child.lock()) c->_nodeLevel.Touch();
}

ObservableData<int>& ProgressionNode::NodeLevel() {
    EnsureCreated();
    return _nodeLevel;
}

ObservableChannel& ProgressionNode::NodeUpgraded() {
    EnsureCreated();
    return _nodeUpgraded;
}

const std::vector<std::weak_ptr<ProgressionNode>>& ProgressionNode::ChildNodes() {
    EnsureCreated();
    return _childNodes;
}

const NodeLevelInfo* ProgressionNode::NextUpgrade() {
    // The level is also the index of the upgrade to buy next: with 3 upgrades, level 2 gives
    // upgrades[2] and level 3 gives null. The pointer goes into the vector, so it lasts until
    // upgrades changes.
    const int level = NodeLevel().Value();
    if (level < 0 || level >= int(upgrades.size())) return nullptr;
    return &upgrades[size_t(level)];
}

bool ProgressionNode::Available() {
    return !parent || parent->NodeLevel().Value() >= parentLevel;
}

void ProgressionNode::Upgrade() {
    const int level = NodeLevel().Value();
    // The size is cast before subtracting, so an empty list gives -1 and level 0 returns here.
    if (level > int(upgrades.size()) - 1) return;
    // Sent before the level moves, so its listeners still read the old level.
    _nodeUpgraded.Invoke();
    _nodeLevel.SetValue(level + 1);
    engine::Prefs::Get().Save();
}

} // namespace game
