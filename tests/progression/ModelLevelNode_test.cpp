/*
 * Checks how a building node keeps its level: storing it and reading it back, deciding it from the
 * parent when a scene is created, climbing the paid steps, and sharing it with components below
 * the node. Each scene test writes a small JSON scene, mostly with Node(), loads it through the
 * fixture and fetches components by object path. Stored levels live in the process-wide Prefs
 * under "building_" plus the id, so a level that must count at creation is set before Load. Tables
 * drive the parent rule, the step texts and the numbers that a load must refuse.
 */
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/PublisherSdk.h"
#include "progression/ALevelNodeContent.h"
#include "progression/LevelDataRecords.h"
#include "progression/ModelLevelNode.h"
#include "progression/ModelLevelNodeTrigger.h"
#include "services/SdkAnalyticsProvider.h"
#include "services/ServiceAnalytics.h"
#include "tests/common/ObservableWatcher.h"
#include "tests/progression/ProgressionFixture.h"

namespace progression_test {

// A station with a tuning record per level.
struct Winch : ALevelNodeContent<WinchLevelData> {
    // Winch adds no field of its own; the `levels` array in scene text reaches it through this
    // base.
    static void Describe(engine::TypeBuilder<Winch>& t) { t.Base<ALevelNodeContent<WinchLevelData>>(); }
};

} // namespace progression_test

// Lets scene text name the component as plain "Winch", without its namespace, as the Drum object
// further down does.
GS_REGISTER_TYPE(progression_test::Winch)

namespace {

using namespace game;
using progression_test::ProgressionTest;

// Three paid steps: 10 money, then 20 money and 0 gems, then 30 money and 5 gems.
constexpr const char* kSteps = R"("upgrades": [
    {"cost": [{"type": "Definitions/Money", "amount": 10}]},
    {"cost": [{"type": "Definitions/Money", "amount": 20}, {"type": "Definitions/Gems", "amount": 0}]},
    {"cost": [{"type": "Definitions/Money", "amount": 30}, {"type": "Definitions/Gems", "amount": 5}]}])";

// Builds the JSON of one object with a ModelLevelNode and the three steps above, so its top level
// is 3. The arguments are pasted in as they are: `extra` follows the upgrades array and must start
// with a comma, and `children` must be a whole JSON array.
std::string Node(const std::string& name, const std::string& id, const std::string& extra = "",
                 const std::string& children = "[]") {
    return R"({"name": ")" + name + R"(", "components": [{"ModelLevelNode": {"id": ")" + id + "\", " +
           kSteps + extra + "}}], \"children\": " + children + "}";
}

class LevelNodeTest : public ProgressionTest {};

TEST_F(LevelNodeTest, LevelsSurviveAReloadOfTheStoreFromDisk) {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char dir[] = "/tmp/gs-progression-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string file = std::string(dir) + "/prefs.db";
    // The file is opened before the scene is loaded, so the two upgrades are written to it.
    ASSERT_TRUE(engine::Prefs::Get().Open(file));
    Load(R"({"objects": [)" + Node("Lift", "lift") + "]}");
    auto& lift = Get<ModelLevelNode>("Lift");
    world().Step();
    lift.Upgrade();
    lift.Upgrade();
    world().Step(); // the commit lands at the end of a frame
    EXPECT_FALSE(engine::Prefs::Get().HasUncommittedChanges());

    // The store is read back from its file; a new copy of the scene finds the node built twice.
    engine::Prefs::Get().Close();
    // With no file open this empties only the values in memory. The 2 read after the next Open
    // must therefore come from disk.
    engine::Prefs::Get().DeleteAll();
    ASSERT_TRUE(engine::Prefs::Get().Open(file));
    EXPECT_EQ(engine::Prefs::Get().GetInt("building_lift"), 2);
    // Unloads the scene that holds the node, or the active one if the object reports none. `lift`
    // must not be used after this; the second Load puts a new object at the same path.
    world().UnloadScene(lift.GetObject().GetScene() ? *lift.GetObject().GetScene() : world().ActiveScene());
    world().Step();
    Load(R"({"objects": [)" + Node("Lift", "lift") + "]}");
    auto& again = Get<ModelLevelNode>("Lift");
    EXPECT_EQ(again.NodeLevel().Value(), 2);
    ASSERT_NE(again.NextUpgrade(), nullptr);
    // At level 2 the next step is upgrades[2], the third one, whose first cost is 30 money.
    EXPECT_EQ(again.NextUpgrade()->cost[0].amount, 30);

    // The store is shared by the whole process, so it is closed before its directory is removed
    // and emptied for the tests that follow.
    engine::Prefs::Get().Close();
    engine::Prefs::Get().DeleteAll();
    std::filesystem::remove_all(dir);
}

// The parent rule, as applied when the scene is created.
struct ParentCase {
    // Also becomes the end of the test's name, so it must be unique in the table and hold no
    // spaces or punctuation.
    const char* name;
    int parentStored; // -1: no parent
    int parentLevel;  // the child's parentLevel
    int initialLevel; // the child's initialLevel
    int childStored;  // -1: nothing stored
    // Also the value expected in the store, because the outcome is written there at creation.
    int expectLevel;
    // False just in the rows where the parent's level is below parentLevel; a node without a
    // parent is available.
    bool expectAvailable;
};

// GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes of
// the struct.
void PrintTo(const ParentCase& c, std::ostream* os) {
    *os << c.name;
}

class ParentRule : public LevelNodeTest, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(ParentRule, DecidesTheStartingLevelAndAvailability) {
    const ParentCase& c = GetParam();
    // Both levels go into the store before Load, since the rule runs while the scene is created.
    // At -1 the key stays absent, and for the parent the child's "parent" field is left out too;
    // the Base object is still in the scene but nothing refers to it.
    if (c.parentStored >= 0) engine::Prefs::Get().SetInt("building_base", c.parentStored);
    if (c.childStored >= 0) engine::Prefs::Get().SetInt("building_wash", c.childStored);
    const std::string child = ",\"initialLevel\": " + std::to_string(c.initialLevel) +
                              ",\"parentLevel\": " + std::to_string(c.parentLevel) +
                              (c.parentStored >= 0 ? R"(, "parent": {"ref": "Base"})" : "");
    // The child comes first in the scene: the parent's level must already count.
    Load(R"({"objects": [)" + Node("Wash", "wash", child) + "," + Node("Base", "base") + "]}");
    auto& wash = Get<ModelLevelNode>("Wash");
    EXPECT_EQ(wash.NodeLevel().Value(), c.expectLevel);
    // The default of -1 tells a missing key from a stored 0: a root with initialLevel 0 and
    // nothing stored must still write its 0.
    EXPECT_EQ(engine::Prefs::Get().GetInt("building_wash", -1), c.expectLevel)
        << "the level is stored at once";
    EXPECT_EQ(wash.Available(), c.expectAvailable);
}

// When the parent allows it, the result is the higher of the stored level and initialLevel: stored
// 3 with initial 1 gives 3, stored 1 with initial 2 gives 2. When the parent is too low, the
// stored level stands, so stored 1 with initial 2 stays 1, and nothing stored counts as 0.
INSTANTIATE_TEST_SUITE_P(
    LevelNodes, ParentRule,
    ::testing::Values(ParentCase{"RootGetsInitialLevel", -1, 1, 1, -1, 1, true},
                      ParentCase{"RootWithoutInitialStaysUnbuilt", -1, 1, 0, -1, 0, true},
                      ParentCase{"StoredHigherLevelStays", -1, 1, 1, 3, 3, true},
                      ParentCase{"ParentBelowParentLevelKeepsStored", 0, 1, 1, -1, 0, false},
                      ParentCase{"ParentBelowParentLevelKeepsStoredNonZero", 1, 2, 2, 1, 1, false},
                      ParentCase{"ParentAtParentLevelRaises", 2, 2, 1, -1, 1, true},
                      ParentCase{"ParentAboveParentLevelRaises", 3, 2, 2, 1, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A child's availability depends on its parent's level, which the child's own observable does not
// carry. The parent therefore makes each child send its unchanged level again, which gives
// listeners a moment to read Available() anew.
TEST_F(LevelNodeTest, ARisingParentTouchesEachChildOnceButRaisesNone) {
    const std::string children =
        "[" + Node("Wash", "wash", R"(, "initialLevel": 1, "parent": {"ref": "Base"})") + "," +
        Node("Paint", "paint", R"(, "parentLevel": 2, "parent": {"ref": "Base"})") + "]";
    Load(R"({"objects": [)" + Node("Base", "base", "", children) + "]}");
    auto& base = Get<ModelLevelNode>("Base");
    auto& wash = Get<ModelLevelNode>("Base/Wash");
    auto& paint = Get<ModelLevelNode>("Base/Paint");
    ASSERT_EQ(base.Children().size(), 2u);
    EXPECT_EQ(wash.NodeLevel().Value(), 0);
    EXPECT_FALSE(wash.Available());

    game::testing::ValueWatcher<int> washSeen, paintSeen;
    wash.NodeLevel().Subscribe(washSeen.Callback());
    paint.NodeLevel().Subscribe(paintSeen.Callback());
    // Whatever was recorded while subscribing is dropped, so the lists below hold just what the
    // upgrade sends.
    washSeen.Clear();
    paintSeen.Clear();
    // Base goes from 0 to 1. That is enough for Wash, which sets no parentLevel, but not for
    // Paint, which asks for 2; both are still notified once with their level of 0.
    base.Upgrade();
    EXPECT_EQ(washSeen.Values(), (std::vector<int>{0}));
    EXPECT_EQ(paintSeen.Values(), (std::vector<int>{0}));
    EXPECT_TRUE(wash.Available());
    EXPECT_FALSE(paint.Available());
    EXPECT_EQ(wash.NodeLevel().Value(), 0) << "initialLevel is applied only when the node is created";
    // The watchers are locals and the nodes outlive them, so the callbacks are taken off before
    // the test returns.
    wash.NodeLevel().Unsubscribe(washSeen.Callback());
    paint.NodeLevel().Unsubscribe(paintSeen.Callback());
}

TEST_F(LevelNodeTest, UpgradeStepsToTheTopAndReportsEachStepOnce) {
    // The events checked at the end are read from the publisher SDK, so the analytics service and
    // its SDK provider are in the world before the node is loaded and upgraded.
    Make("analytics").AddComponent<ServiceAnalytics>();
    Make("sdk").AddComponent<SdkAnalyticsProvider>();
    Load(R"({"objects": [)" + Node("Lift", "lift", R"(, "analyticsName": "Lift")") + "]}");
    auto& lift = Get<ModelLevelNode>("Lift");
    std::vector<int> order; // 1 = NodeUpgraded, 2 = level change
    // Both watchers append their tag to the same vector, which makes the order between the two
    // channels visible; separate counts could not show it.
    game::testing::SignalWatcher upgraded(&order, 1);
    game::testing::ValueWatcher<int> levels(&order, 2);
    lift.NodeUpgraded().Subscribe(upgraded.Callback());
    lift.NodeLevel().Subscribe(levels.Callback());
    order.clear();
    levels.Clear();

    for (int level = 0; level < 3; ++level) {
        ASSERT_NE(lift.NextUpgrade(), nullptr) << level;
        // At level n the next step is upgrades[n]. Comparing addresses shows that the node hands
        // out its own entry and not a copy.
        EXPECT_EQ(lift.NextUpgrade(), &lift.upgrades[size_t(level)]);
        lift.Upgrade();
    }
    // Level 3 equals the number of steps, so there is no next one and the null pointer marks the
    // top.
    EXPECT_EQ(lift.NextUpgrade(), nullptr);
    lift.Upgrade(); // at the top: nothing
    EXPECT_EQ(lift.NodeLevel().Value(), 3);
    EXPECT_EQ(upgraded.Count(), 3);
    EXPECT_EQ(levels.Values(), (std::vector<int>{1, 2, 3}));
    // Listeners of NodeUpgraded run while the level still has its old value; the new value
    // follows. Three upgrades give three such pairs.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 1, 2})) << "the channel comes before the level";
    std::vector<std::string> events;
    for (const auto& e : engine::PublisherSdk::Get().DesignEvents())
        events.push_back(e.name);
    // The number is the level the step started from: going from 0 to 1 is reported as 0. The
    // middle part is the node's analyticsName.
    EXPECT_EQ(events, (std::vector<std::string>{"NodeUpgraded:Lift:0", "NodeUpgraded:Lift:1",
                                                "NodeUpgraded:Lift:2"}));
    lift.NodeUpgraded().Unsubscribe(upgraded.Callback());
    lift.NodeLevel().Unsubscribe(levels.Callback());
}

// Gate has no upgrades at all, so level 0 is already its top. Lift has steps but no analyticsName.
TEST_F(LevelNodeTest, WithoutStepsANodeIsAtItsTopAndAnUntitledOneReportsNothing) {
    Make("analytics").AddComponent<ServiceAnalytics>();
    Make("sdk").AddComponent<SdkAnalyticsProvider>();
    Load(R"({"objects": [{"name": "Gate", "components": [{"ModelLevelNode": {"id": "gate"}}]},)" +
         Node("Lift", "lift") + "]}");
    auto& gate = Get<ModelLevelNode>("Gate");
    EXPECT_EQ(gate.NextUpgrade(), nullptr);
    gate.Upgrade();
    EXPECT_EQ(gate.NodeLevel().Value(), 0);
    auto& lift = Get<ModelLevelNode>("Lift");
    lift.Upgrade();
    EXPECT_EQ(lift.NodeLevel().Value(), 1);
    // Lift did climb to 1, so the empty list comes from the missing analyticsName and not from a
    // step that failed to happen.
    EXPECT_TRUE(engine::PublisherSdk::Get().DesignEvents().empty());
}

TEST_F(LevelNodeTest, ContentReadsTheRecordOfItsNodesLevelAndZeroOutsideTheArray) {
    Load(
        R"({"objects": [)" +
        Node(
            "Winch", "winch", "",
            R"([{"name": "Drum", "components": [{"Winch": {"levels": [{"dragSpeed": 4}, {"dragSpeed": 7}]}}]}])") +
        "]}");
    auto& node = Get<ModelLevelNode>("Winch");
    auto& winch = Get<progression_test::Winch>("Winch/Drum");
    // The addresses are compared, not the values: content passes on the node's own observable and
    // signal, so a subscriber to either side hears the same changes.
    EXPECT_EQ(winch.Node(), &node);
    EXPECT_EQ(&winch.NodeLevel(), &node.NodeLevel());
    EXPECT_EQ(&winch.NodeUpgraded(), &node.NodeUpgraded());
    EXPECT_EQ(winch.GetObservableData<int>("NodeLevel"), &node.NodeLevel()) << "views find the level by name";
    // Level n reads levels[n - 1], as level 0 means not built and has no record. Level 1 gives 4
    // and level 2 gives 7, while level 3 lies past the two records and gives zero.
    const int expected[] = {0, 4, 7, 0}; // levels 0..3; the array covers 1 and 2
    for (int level = 0; level <= 3; ++level) {
        EXPECT_EQ(winch.LevelData().dragSpeed, expected[level]) << "level " << level;
        // Runs after the check, so each pass sees the level named by the loop. The last call comes
        // at level 3, the top, and changes nothing.
        node.Upgrade();
    }
}

TEST_F(LevelNodeTest, ContentOutsideANodeHasNoLevelAndTheZeroRecord) {
    auto& o = Make("Stray");
    auto& winch = o.AddComponent<progression_test::Winch>();
    // A record is present on purpose: the zero record below then comes from the missing node and
    // not from an empty array.
    winch.levels = {{4}};
    EXPECT_EQ(winch.Node(), nullptr);
    EXPECT_EQ(winch.LevelData(), WinchLevelData{});
    EXPECT_EQ(winch.GetObservableData<int>("NodeLevel"), nullptr);
    // NodeLevel() returns a reference and has nothing to refer to here, so it throws, while the
    // lookup by name above can answer with null.
    EXPECT_THROW(winch.NodeLevel(), std::logic_error);
}

// The trigger sits two levels down under an inactive Pad, so the node's search has to go deeper
// than its direct children and include inactive objects.
TEST_F(LevelNodeTest, TheZoneIsFoundBelowTheNodeEvenWhenHidden) {
    Load(
        R"({"objects": [)" +
        Node(
            "Lift", "lift", "",
            R"([{"name": "Pad", "active": false, "children": [{"name": "Zone", "components": [{"ModelLevelNodeTrigger": {}}]}]}])") +
        "]}");
    auto& lift = Get<ModelLevelNode>("Lift");
    ASSERT_NE(lift.UI(), nullptr);
    EXPECT_EQ(lift.UI(), Find("Lift/Pad/Zone").GetComponent<ModelLevelNodeTrigger>());
    EXPECT_EQ(lift.UI()->Node(), &lift);
}

// The texts of a step.
struct LabelCase {
    const char* name;
    std::vector<std::pair<int, int>> cost; // (kind: 0 money, 1 gems), amount
    const char* label;
    // The sprite names differ from those of the label: money and gems here, cash and gem there.
    const char* bonus;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.name;
}

class StepLabels : public LevelNodeTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(StepLabels, ListPaidEntriesOnePerLine) {
    NodeLevelInfo step;
    // The table uses 0 and 1 so that it can stay plain data; the resource objects are filled in
    // here, and the order of the entries is kept.
    for (auto [kind, amount] : GetParam().cost)
        step.cost.emplace_back(kind == 0 ? money : gems, amount);
    EXPECT_EQ(step.BuildUpgradeLabel(), GetParam().label);
    // The bonus is a quarter of each amount, rounded up: 10 gives 2.5 and so 3, 7 gives 1.75 and
    // so 2, and 1 gives 0.25 and so 1. A paid entry thus yields at least one.
    EXPECT_EQ(step.BuildRewardedBonus(0.25f), GetParam().bonus);
}

// An entry of zero leaves no empty line either: the 0 gems between 40 money and 7 gems still give
// a single line break.
INSTANTIATE_TEST_SUITE_P(
    LevelNodes, StepLabels,
    ::testing::Values(LabelCase{"Free", {}, "", ""},
                      LabelCase{"ZeroAmountsAreLeftOut", {{0, 0}, {1, 0}}, "", ""},
                      LabelCase{
                          "TenGivesABonusOfThree", {{0, 10}}, "10<sprite name=cash>", "3<sprite name=money>"},
                      LabelCase{"TwoKindsInOrder",
                                {{0, 40}, {1, 0}, {1, 7}},
                                "40<sprite name=cash>\n7<sprite name=gem>",
                                "10<sprite name=money>\n2<sprite name=gems>"},
                      LabelCase{"OneRoundsUpToOne", {{1, 1}}, "1<sprite name=gem>", "1<sprite name=gems>"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

using namespace game;

// Paying a negative cost would create money: such level data is refused when it is read, as are
// the other numbers the game's components cannot mean.
TEST_F(LevelNodeTest, NumbersTheGameCannotMeanAreRefusedOnLoad) {
    const struct {
        // A whole component, so the table can reach types other than the node.
        std::string component;
        // A part of the message that must appear. The first case spells out the full path through
        // both arrays down to the amount; 2147483648 in the second is one more than a 32-bit int
        // can hold.
        const char* mentions;
    } cases[] = {
        {R"({"ModelLevelNode": {"id": "lift", "upgrades": [{"cost": [{"type": "Definitions/Money", "amount": -1000}]}]}})",
         "component 'ModelLevelNode': field 'upgrades': [0]: field 'cost': [0]: field 'amount': -1000 is out "
         "of range"},
        {R"({"ModelLevelNode": {"id": "lift", "upgrades": [{"cost": [{"type": "Definitions/Money", "amount": 2147483648}]}]}})",
         "field 'amount': 2147483648 is out of range"},
        {R"({"ModelLevelNode": {"id": "lift", "initialLevel": -4}})",
         "field 'initialLevel': -4 is out of range: the field takes at least 0"},
        {R"({"ModelLevelNode": {"id": "lift", "parentLevel": 3e9}})",
         "field 'parentLevel': 3000000000.0 is out of range"},
        {R"({"ModelLevelNodeTrigger": {"duration": -0.5}})",
         "component 'ModelLevelNodeTrigger': field 'duration': -0.5"},
        {R"({"ModelLevelNodeTrigger": {"duration": 1e300}})", "field 'duration': 1e+300 is out of range"},
        {R"({"StackComponent": {"capacity": -1}})", "component 'StackComponent': field 'capacity': -1"},
        {R"({"QuestResCount": {"requiredAmount": -3}})",
         "component 'QuestResCount': field 'requiredAmount': -3"},
        {R"({"ModelLootableStack": {"maxAmount": 1e20}})", "field 'maxAmount': 1e+20 is out of range"},
    };
    for (const auto& c : cases) {
        const std::string text = R"({"objects": [{"name": "Lift", "components": [)" + c.component + "]}]}";
        try {
            Load(text);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "loaded: " << text;
        } catch (const engine::LoadError& e) {
            const std::string msg = e.what();
            // The message has to lead to the data: file, object and component come before the
            // field.
            EXPECT_NE(msg.find("level.json: object 'Lift': component '"), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.mentions), std::string::npos) << msg << "\n  should mention: " << c.mentions;
        }
    }
}

} // namespace
