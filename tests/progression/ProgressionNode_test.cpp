/*
 * Two node assets, a parent and its child, are loaded from JSON text and their levels are checked
 * against the preferences, where a node's level is kept under "node_" and its guid. The first
 * tests drive the nodes directly: how a child's starting level depends on its parent, who is
 * notified, and where upgrading stops. The last one goes through a scene, where a player standing
 * on a pad pays for the upgrade and a content component reads the data of the new level. Stored
 * levels are set before the nodes are loaded.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/PublisherSdk.h"
#include "progression/ANodeContent.h"
#include "progression/LevelDataRecords.h"
#include "progression/ProgressionNode.h"
#include "progression/ProgressionTrigger.h"
#include "quests/ServiceTriggerSystem.h"
#include "quests/TriggerInvoker.h"
#include "services/SdkAnalyticsProvider.h"
#include "services/ServiceAnalytics.h"
#include "tests/common/ObservableWatcher.h"
#include "tests/progression/ProgressionFixture.h"

namespace progression_test {

struct Spawner : ANodeContent<WorkerSpawnerLevelData> {
    static void Describe(engine::TypeBuilder<Spawner>& t) { t.Base<ANodeContent<WorkerSpawnerLevelData>>(); }
};

} // namespace progression_test

// Registration lets the scene text below create the component by its bare name, "Spawner".
GS_REGISTER_TYPE(progression_test::Spawner)

namespace {

using namespace game;
using namespace progression_test;

// Nodes authored as assets: "Nodes/Base" and its child "Nodes/Hire" (available from base level 1).
class ProgressionNodeTest : public ProgressionTest {
protected:
    // The parent is loaded first because the child refers to it by path. hireExtra lands directly
    // after the upgrades array, so it has to begin with a comma.
    std::shared_ptr<ProgressionNode> LoadNodes(const std::string& hireExtra = "") {
        auto& db = engine::AssetDatabase::Get();
        db.LoadAssetText("Nodes/Base", R"({"ProgressionNode": {"guid": "b-1",
            "upgrades": [{"cost": []}, {"cost": []}]}})");
        return std::dynamic_pointer_cast<ProgressionNode>(
            db.LoadAssetText("Nodes/Hire", R"({"ProgressionNode": {
            "guid": "h-2", "parent": "Nodes/Base", "initialLevel": 1, "upgrades": [
                {"cost": [{"type": "Definitions/Money", "amount": 10}]}, {"cost": [{"type": "Definitions/Money", "amount": 20}]}])" +
                                               hireExtra + "}}"));
    }
    std::shared_ptr<ProgressionNode> Base() { return engine::Resources::Load<ProgressionNode>("Nodes/Base"); }
};

TEST_F(ProgressionNodeTest, FollowsTheSameParentRuleUnderItsOwnKey) {
    // Puts the parent at level 1, the child's initialLevel, before either asset exists.
    engine::Prefs::Get().SetInt("node_b-1", 1);
    auto hire = LoadNodes();
    EXPECT_EQ(hire->NodeLevel().Value(), 1) << "the parent is at its level: initialLevel applies";
    // The default of -1 tells a level that was never written from a stored 0.
    EXPECT_EQ(engine::Prefs::Get().GetInt("node_h-2", -1), 1);
    ASSERT_EQ(Base()->ChildNodes().size(), 1u);
    EXPECT_EQ(Base()->ChildNodes()[0].lock(), hire);
    EXPECT_TRUE(hire->Available());
}

TEST_F(ProgressionNodeTest, AnUnavailableNodeKeepsItsLevelAndARisingParentTouchesIt) {
    auto hire = LoadNodes();
    EXPECT_EQ(hire->NodeLevel().Value(), 0);
    EXPECT_FALSE(hire->Available());
    game::testing::ValueWatcher<int> seen;
    hire->NodeLevel().Subscribe(seen.Callback());
    // Drops anything received so far, so that only what the parent's upgrade causes is compared.
    seen.Clear();
    Base()->Upgrade();
    // A single 0 means the child's level was announced again without changing, which gives its
    // subscribers a chance to look at availability anew.
    EXPECT_EQ(seen.Values(), (std::vector<int>{0}));
    EXPECT_TRUE(hire->Available());
    // The watcher is a local that dies before the node does, so its callback must be taken off
    // here.
    hire->NodeLevel().Unsubscribe(seen.Callback());
}

TEST_F(ProgressionNodeTest, UpgradeStepsToTheTopWithoutAnalytics) {
    Make("analytics").AddComponent<ServiceAnalytics>();
    Make("sdk").AddComponent<SdkAnalyticsProvider>();
    auto hire = LoadNodes();
    game::testing::SignalWatcher upgraded;
    hire->NodeUpgraded().Subscribe(upgraded.Callback());
    // Starts at level 0 with two upgrades: the first two calls reach level 2, the other two change
    // nothing and raise no signal. The parent is still at level 0, so Upgrade itself does not
    // insist on availability.
    for (int i = 0; i < 4; ++i)
        hire->Upgrade();
    EXPECT_EQ(hire->NodeLevel().Value(), 2);
    EXPECT_EQ(hire->NextUpgrade(), nullptr);
    EXPECT_EQ(upgraded.Count(), 2);
    EXPECT_EQ(engine::Prefs::Get().GetInt("node_h-2"), 2);
    EXPECT_TRUE(engine::PublisherSdk::Get().DesignEvents().empty());
    hire->NodeUpgraded().Unsubscribe(upgraded.Callback());
}

TEST_F(ProgressionNodeTest, ItsZonePaysIntoTheZoneAndItsContentReadsTheLevelsRecord) {
    engine::Prefs::Get().SetInt("node_b-1", 1);
    LoadNodes();
    balance->Receive(*money, 10);
    auto& animations = Make("animations").AddComponent<FakeAnimations>();
    engine::Object& playerObject = Make("Player");
    playerObject.AddComponent<FakePlayer>();
    playerObject.AddComponent<TriggerInvoker>();
    Make("triggers").AddComponent<ServiceTriggerSystem>();
    Load(R"({"objects": [
        {"name": "Office", "components": [{"Spawner": {"node": "Nodes/Hire", "levels": [{"amount": 1}, {"amount": 3}]}}]},
        {"name": "Pad", "position": [4, 0, 0], "components": [{"ProgressionTrigger": {"node": "Nodes/Hire"}},
            {"TriggerHitbox": {"method": "TriggerUpgrade"}}, {"BoxCollider": {"size": [2, 2, 2]}}]}]})");
    auto& spawner = Get<Spawner>("Office");
    auto& pad = Get<ProgressionTrigger>("Pad");
    // The node is at level 1 and the first record applies; after the upgrade to level 2 it is the
    // second one, with amount 3.
    EXPECT_EQ(spawner.LevelData().amount, 1);
    // Comparing addresses shows that the component hands out the node's own observable and not a
    // copy.
    EXPECT_EQ(spawner.GetObservableData<int>("NodeLevel"), &pad.node->NodeLevel());
    world().Step();
    // The balance is 10 and the step costs 20, so CanUpgrade says that a step is left, not that it
    // can be paid for.
    EXPECT_TRUE(pad.CanUpgrade.Value());
    EXPECT_EQ(pad.NodeLevel.Value(), "LEVEL 1");
    EXPECT_EQ(pad.UpgradeLabel.Value(), "20<sprite name=cash>");

    // Level 1's step costs 20: affordable after a top-up, then paid at the pad.
    balance->Receive(*money, 10);
    playerObject.GetTransform().SetPosition({4, 0, 0});
    StepSeconds(3.1);
    EXPECT_EQ(pad.node->NodeLevel().Value(), 2);
    EXPECT_EQ(Money(), 0);
    ASSERT_EQ(animations.calls.size(), 1u);
    EXPECT_EQ(animations.calls[0].to, "Pad") << "the asset has no place: the notes fly to the zone";
    EXPECT_EQ(spawner.LevelData().amount, 3);
    // Level 2 has used up both upgrades, so there is nothing more to buy.
    EXPECT_FALSE(pad.CanUpgrade.Value());
}

} // namespace
