/*
 * Keeps a station's level, loads and stores it through a preference key, and raises it step by
 * step. Binding is lazy and goes up the parent chain first, because the starting level depends on
 * the level the parent has reached. After that, a level change travels the other way: the node
 * touches its children's levels, their own handlers do the same, and so the news passes down the
 * tree. Whoever listens to a level must therefore accept the same value more than once.
 */
#include "progression/ModelLevelNode.h"

#include <algorithm>

#include "engine/prefs/Prefs.h"
#include "foundation/Locator.h"
#include "progression/ModelLevelNodeTrigger.h"
#include "quests/IAnalytics.h"
#include "reactive/ObservableUtils.h"
#include "stacking/ISound.h"

GS_REGISTER_TYPE(game::ModelLevelNode)

namespace game {

void ModelLevelNode::Describe(engine::TypeBuilder<ModelLevelNode>& t) {
    t.Base<ModelBehaviour>()
        .Field("id", &ModelLevelNode::id)
        .Field("parent", &ModelLevelNode::parent)
        .Field("parentLevel", &ModelLevelNode::parentLevel)
        .AtLeast(0)
        .Field("initialLevel", &ModelLevelNode::initialLevel)
        .AtLeast(0)
        .Field("upgrades", &ModelLevelNode::upgrades)
        .Field("labelBuild", &ModelLevelNode::labelBuild)
        .Field("iconBuild", &ModelLevelNode::iconBuild)
        .Field("labelUpgrade", &ModelLevelNode::labelUpgrade)
        .Field("iconUpgrade", &ModelLevelNode::iconUpgrade)
        .Field("allowRewarded", &ModelLevelNode::allowRewarded)
        .Field("analyticsName", &ModelLevelNode::analyticsName)
        .Property<&ModelLevelNode::NodeLevel>("NodeLevel")
        .Member("NodeUpgraded", &ModelLevelNode::_nodeUpgraded);
}

void ModelLevelNode::OnCreate() {
    // Registering with the parent comes before the subscription, so the parent can already reach
    // this node when its own level changes.
    if (ModelLevelNode* p = parent.Get()) p->_childs.emplace_back(this);
    EnsureLevel();
    _nodeLevel.Subscribe(ObservableData<int>::Callback::Bind<&ModelLevelNode::OnLevel>(this), _onLevel);
}

// In a loop where A and B are each other's parent, A starts, calls B, and B's call back to A
// returns at once; B then binds against A's level as it stands before loading.
void ModelLevelNode::EnsureLevel() {
    if (_levelBound || _binding) return; // _binding: a parent loop ends here
    _binding = true;
    ModelLevelNode* p = parent.Get();
    if (p) p->EnsureLevel();
    // A level past the last upgrade is a fully upgraded node.
    const int top = int(upgrades.size());
    // With three upgrades, a level of 5 is clamped to 3 and one of -1 to 0.
    ObservableUtils::ConnectPref(_nodeLevel, PrefKey(id), 0,
                                 [top](int level) { return std::clamp(level, 0, top); });
    // Runs after the stored level is in place, so progress wins: with initialLevel 1, a stored 2
    // stays 2 and a stored 0 becomes 1. The parent's field is read directly because the call above
    // has already dealt with its binding.
    if ((!p || p->_nodeLevel.Value() >= parentLevel) && _nodeLevel.Value() < initialLevel)
        _nodeLevel.SetValue(initialLevel);
    _binding = false;
    _levelBound = true;
}

ObservableData<int>& ModelLevelNode::NodeLevel() {
    EnsureLevel();
    return _nodeLevel;
}

void ModelLevelNode::OnLevel(const int&) {
    // Children re-evaluate their availability from their own level's event.
    for (const engine::Ref<ModelLevelNode>& child : _childs)
        if (ModelLevelNode* c = child.Get()) c->_nodeLevel.Touch();
}

ModelLevelNodeTrigger* ModelLevelNode::UI() {
    if (!_ui) _ui = GetComponentInChildren<ModelLevelNodeTrigger>(true);
    return _ui.Get();
}

// With two upgrades, level 0 gives entry 0, level 1 gives entry 1 and level 2 gives null. The
// pointer goes into the list, so it holds just as long as the list is not changed.
const NodeLevelInfo* ModelLevelNode::NextUpgrade() {
    const int level = NodeLevel().Value();
    if (level < 0 || level >= int(upgrades.size())) return nullptr;
    return &upgrades[size_t(level)];
}

bool ModelLevelNode::Available() {
    ModelLevelNode* p = parent.Get();
    return !p || p->NodeLevel().Value() >= parentLevel;
}

// Neither payment nor availability is checked here; the caller must have settled both. The level
// is read once, so listeners of NodeUpgraded and the analytics event get the level being left: a
// step from 0 to 1 is reported as 0.
void ModelLevelNode::Upgrade() {
    const int level = NodeLevel().Value();
    if (level > int(upgrades.size()) - 1) return;
    _nodeUpgraded.Invoke();
    if (auto* sound = Locator::Resolve<ISound>()) sound->Play(SoundId::Build);
    if (auto* analytics = Locator::Resolve<IAnalytics>()) analytics->NodeUpgrade(level, analyticsName);
    _nodeLevel.SetValue(level + 1);
    // A bought step must reach disk with the payment that bought it (same end-of-frame commit).
    engine::Prefs::Get().Save();
}

} // namespace game
