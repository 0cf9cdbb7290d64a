/*
 * Checks the level's progress bar, the finish of a level, quests tied to a node's level, and the
 * button that opens the settings. Scenes are written as JSON strings, with the saved level of each
 * node put into Prefs before loading. Upgrading a node drives most of the results: the bar
 * recounts, the win component starts its delay and the quest becomes claimable. The tests read the
 * outcome from UI models and from fakes that record calls.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "progression/IUISettings.h"
#include "progression/ModelLevelNode.h"
#include "progression/ModelLevelNodeTrigger.h"
#include "progression/ModelLevelWin.h"
#include "progression/ModelUIGame.h"
#include "progression/ModelUILevelProgress.h"
#include "progression/QuestNodeLevel.h"
#include "progression/ServiceLevelProgress.h"
#include "quests/ModelUIQuestQueue.h"
#include "quests/ServiceQuestQueue.h"
#include "tests/common/LogCapture.h"
#include "tests/progression/ProgressionFixture.h"

namespace {

using namespace game;
using namespace progression_test;

// Saves the level in Prefs and then returns the node's JSON, so the call has to come before Load.
// The name serves as both object name and id. Two free upgrades make 2 the highest level. extra
// adds fields to the component and starts with a comma; children is a complete JSON array.
std::string Node(const std::string& name, int stored, const std::string& extra = "",
                 const std::string& children = "[]") {
    engine::Prefs::Get().SetInt("building_" + name, stored);
    return R"({"name": ")" + name + R"(", "components": [{"ModelLevelNode": {"id": ")" + name +
           R"(", "upgrades": [{"cost": []}, {"cost": []}])" + extra + R"(}}], "children": )" + children + "}";
}

class LevelProgressTest : public ProgressionTest {
protected:
    // Made before a scene loads, so the bar is there when the progress service starts.
    ModelUILevelProgress& bar = Make("bar").AddComponent<ModelUILevelProgress>();
};

TEST_F(LevelProgressTest, CountsTheBuiltNodesOfTheListIncludingMissingOnesInTheTotal) {
    std::string objects, refs;
    // Three entries are above zero, and the one at level 2 counts once like the others: 3 / 8 =
    // 0.375.
    const int stored[] = {1, 0, 2, 0, 0, 1, 0};
    for (int i = 0; i < 7; ++i) {
        const std::string name = "N" + std::to_string(i);
        objects += Node(name, stored[i]) + ",";
        refs += R"({"ref": ")" + name + R"("},)";
    }
    refs += "null"; // an empty slot: 8 entries, 3 built
    Load(R"({"objects": [)" + objects +
         R"({"name": "Progress", "components": [{"ServiceLevelProgress": {"modelLevelNodes": [)" + refs +
         "]}}]}]}");
    EXPECT_TRUE(bar.Visible().Value());
    world().Step();
    EXPECT_FLOAT_EQ(bar.Progress().Value(), 0.375f);
    EXPECT_EQ(bar.ProgressLabel().Value(), "3");
    EXPECT_EQ(bar.ProgressOfTotal().Value(), "3/8");

    // Building N1 adds one and destroying N0 takes one away, so the count stays 3 while the total
    // stays 8.
    Get<ModelLevelNode>("N1").Upgrade();
    world().Destroy(Find("N0"));
    world().Step();
    world().Step();
    EXPECT_FLOAT_EQ(bar.Progress().Value(), 0.375f) << "a destroyed node counts as not built";
    EXPECT_EQ(bar.ProgressOfTotal().Value(), "3/8");
    world().Destroy(Find("Progress"));
    world().Step();
    EXPECT_FALSE(bar.Visible().Value());
}

// Without a list it counts the level nodes of its own scene (nested, inactive or not), and only
// those: another loaded scene's nodes are not the level's.
TEST_F(LevelProgressTest, WithoutAListItCountsEveryLevelNodeOfItsScene) {
    Load(R"({"objects": [)" + Node("Elsewhere", 1) + "]}");
    // The nodes sit at the top level, inside a group, under another node and under an inactive
    // object. They are expected in depth-first order, and A and C are built: 2 / 5.
    Load(R"({"objects": [)" + Node("A", 1) + "," + R"({"name": "Nodes", "children": [)" + Node("B", 0) + "," +
         Node("C", 2, "", "[" + Node("D", 0) + "]") + R"(, {"name": "Off", "active": false, "children": [)" +
         Node("E", 0) + R"(]}]},
            {"name": "Progress", "components": [{"ServiceLevelProgress": {}}]}]})");
    const auto& listed = Get<ServiceLevelProgress>("Progress").modelLevelNodes;
    std::vector<std::string> ids;
    // A null entry becomes a question mark, so a gap shows up in the comparison instead of
    // crashing it.
    for (const auto& n : listed)
        ids.push_back(n ? n->id : "?");
    EXPECT_EQ(ids, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    world().Step();
    EXPECT_FLOAT_EQ(bar.Progress().Value(), 2.0f / 5.0f);
    EXPECT_EQ(bar.ProgressLabel().Value(), "2");
}

TEST_F(LevelProgressTest, AnEmptyListLeavesTheBarAsItIs) {
    Load(R"({"objects": [{"name": "Progress", "components": [{"ServiceLevelProgress": {}}]}]})");
    // A marker that an empty list would not produce; finding it again after the step shows that
    // the label wasn't written.
    bar.ProgressLabel().SetValue("7");
    world().Step();
    EXPECT_EQ(bar.ProgressLabel().Value(), "7");
    EXPECT_TRUE(bar.Visible().Value());
}

class LevelWinTest : public ProgressionTest {
protected:
    FakeGameCore& core = Make("core").AddComponent<FakeGameCore>();
    // The win object is a child of the node whose level it follows. Here extra fills the win
    // component's own empty braces, so it starts without a comma, unlike the extra of Node.
    std::string Gate(int stored, const std::string& extra = "") {
        return R"({"objects": [)" +
               Node("Gate", stored, "",
                    R"([{"name": "Win", "components": [{"ModelLevelWin": {)" + extra + "}}]}]") +
               "]}";
    }
};

TEST_F(LevelWinTest, BuildingTheWinNodeFinishesTheLevelAfterTheDelay) {
    Load(Gate(0));
    world().Step();
    // Taken in scaled time, so that the recorded finish minus this value gives the default delay
    // of 1 s.
    const double builtAt = world().GetTime().ScaledTime();
    Get<ModelLevelNode>("Gate").Upgrade();
    StepSeconds(0.9);
    EXPECT_TRUE(core.finishedAt.empty());
    StepSeconds(0.2);
    ASSERT_EQ(core.finishedAt.size(), 1u);
    EXPECT_NEAR(core.finishedAt[0] - builtAt, 1.0, 0.05);
}

TEST_F(LevelWinTest, APausedGamePostponesTheFinish) {
    Load(Gate(0, R"("delay": 0.5)"));
    Get<ModelLevelNode>("Gate").Upgrade();
    // Three stopped seconds are far more than the 0.5 s delay, so a delay counted in unscaled time
    // would finish here.
    world().GetTime().SetTimeScale(0.0f);
    StepSeconds(3.0);
    EXPECT_TRUE(core.finishedAt.empty());
    world().GetTime().SetTimeScale(1.0f);
    StepSeconds(0.6);
    EXPECT_EQ(core.finishedAt.size(), 1u);
}

TEST_F(LevelWinTest, AWinNodeBuiltBeforeTheSceneStartsFinishesAgainOnce) {
    Load(Gate(1));
    StepSeconds(0.5);
    // A second announcement of the same level (the parent's touch) does not finish twice.
    Get<ModelLevelNode>("Gate").NodeLevel().Touch();
    // Long enough for a second delay started by the touch to run out, so a double finish would be
    // seen.
    StepSeconds(2.0);
    EXPECT_EQ(core.finishedAt.size(), 1u);
}

TEST_F(LevelWinTest, AnUnbuiltWinNodeNeverFinishes) {
    Load(Gate(0));
    StepSeconds(2.0);
    EXPECT_TRUE(core.finishedAt.empty());
}

class QuestNodeLevelTest : public ProgressionTest {
protected:
    ModelUIQuestQueue& window = Make("window").AddComponent<ModelUIQuestQueue>();
};

TEST_F(QuestNodeLevelTest, IsDoneOnceTheNodeIsBuiltAndHintsItsZoneWhileCurrent) {
    // The quests load inactive so that the queue can be added before they start. Q0 relies on the
    // defaults: level 1 required and no progress shown.
    Load(R"({"objects": [)" +
         Node("Lift", 0, "", R"([{"name": "Zone", "components": [{"ModelLevelNodeTrigger": {}}]}])") +
         R"(, {"name": "Quests", "active": false, "children": [
             {"name": "Q0", "components": [{"QuestNodeLevel": {"node": {"ref": "Lift"}}}]},
             {"name": "Q1", "components": [{"QuestNodeLevel": {"node": {"ref": "Lift"}, "nodeLevelReq": 2, "showProgress": true}}]}]}]})");
    auto& lift = Get<ModelLevelNode>("Lift");
    auto& zone = Get<ModelLevelNodeTrigger>("Lift/Zone");
    engine::Object& quests = Find("Quests");
    auto& first = Get<QuestNodeLevel>("Quests/Q0");
    EXPECT_EQ(first.Target(), 1);
    EXPECT_FALSE(first.ShowProgress());
    // Starts before the queue is active, so lines written at its start are caught too.
    engine::testing::LogCapture log;
    auto& queue = quests.AddComponent<ServiceQuestQueue>();
    quests.SetActive(true);
    ASSERT_EQ(queue.Current(), &first);
    EXPECT_TRUE(zone.HintUpgrade.Value());
    world().Step();
    EXPECT_FALSE(window.ClaimVisible().Value());

    lift.Upgrade();
    world().Step();
    EXPECT_TRUE(window.ClaimVisible().Value());
    EXPECT_TRUE(zone.HintUpgrade.Value()) << "the hint stays until the quest is claimed";
    window.BtnClaim({});
    EXPECT_FALSE(zone.HintUpgrade.Value());
    // Leaves time for the queue to move on to the next quest after the claim.
    StepSeconds(1.1);
    ASSERT_EQ(queue.Current(), &Get<QuestNodeLevel>("Quests/Q1"));
    EXPECT_TRUE(zone.HintUpgrade.Value());
    // The node is still at level 1, so the second quest, which requires level 2, starts half done.
    EXPECT_TRUE(window.ProgressVisible().Value());
    EXPECT_EQ(window.ProgressLabel().Value(), "1/2");
    EXPECT_TRUE(log.Lines().empty()) << "node-level quests write no queue log lines";
}

TEST_F(QuestNodeLevelTest, WithoutANodeItCountsZeroAndTouchesNothing) {
    auto& o = Make("q");
    auto& quest = o.AddComponent<QuestNodeLevel>();
    EXPECT_EQ(quest.Current(), 0);
    EXPECT_FALSE(quest.Done());
    // There is nothing to compare here; returning without a crash is the check.
    quest.Enter();
    quest.Exit();
}

struct FakeSettings : engine::Component, IUISettings {
    int shows = 0;
    void Show() override { ++shows; }
    void Hide() override {}
};

TEST_F(ProgressionTest, TheSettingsButtonOpensTheSettingsWindow) {
    Load(R"({"objects": [{"name": "Game", "components": [{"ModelUIGame": {}}]}]})");
    auto& screen = Get<ModelUIGame>("Game");
    // The action is looked up by its name, so renaming it would leave tap empty and fail the next
    // check.
    auto tap = screen.GetAction<SignalClick>("BtnSettings");
    ASSERT_TRUE(tap);
    tap({}); // no settings window: nothing happens
    auto& settings = Make("settings").AddComponent<FakeSettings>();
    Locator::Single<IUISettings>().Attach(&settings);
    tap({});
    // The count is 1 and not 2: the tap made with no window attached isn't replayed later.
    EXPECT_EQ(settings.shows, 1);
}

} // namespace
