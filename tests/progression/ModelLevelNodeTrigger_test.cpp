/*
 * Checks the zone where the player stands to build or upgrade a node. Loading the scene places a
 * zone with a hit box beside its node, and moving the player into the box starts a visit. The bar
 * then fills over 3 s, and when it is full the zone pays for the step or asks for a rewarded
 * advertisement. Saved levels and sprites have to be in place before the scene loads. Fakes record
 * the animations, advertisements and resets that follow.
 */
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/PublisherSdk.h"
#include "progression/ModelLevelNode.h"
#include "progression/ModelLevelNodeTrigger.h"
#include "quests/ServiceTriggerSystem.h"
#include "quests/TriggerInvoker.h"
#include "tests/common/ObservableWatcher.h"
#include "tests/progression/ProgressionFixture.h"

namespace {

using namespace game;
using namespace progression_test;

// A node whose zone is a 2 m box at (5, 0, 10); the player starts at the origin. Steps: 10 money;
// 40 money and 7 gems; free.
class ZoneTest : public ProgressionTest {
protected:
    // Shared with the resource table, so the display tests can compare the zone's image by
    // pointer.
    std::shared_ptr<engine::Sprite> build = std::make_shared<engine::Sprite>();
    std::shared_ptr<engine::Sprite> upgrade = std::make_shared<engine::Sprite>();
    engine::Object& playerObject = Make("Player");
    FakePlayer& player = playerObject.AddComponent<FakePlayer>();
    FakeAnimations& animations = Make("animations").AddComponent<FakeAnimations>();
    FakeInterstitial& interstitial = Make("interstitial").AddComponent<FakeInterstitial>();
    ModelLevelNode* node = nullptr;
    ModelLevelNodeTrigger* zone = nullptr;

    // The invoker on the player and the trigger system work together to notice when the player
    // enters or leaves a hit box. The sprites are registered under the paths that the scene's JSON
    // uses.
    ZoneTest() {
        playerObject.AddComponent<TriggerInvoker>();
        Make("triggers").AddComponent<ServiceTriggerSystem>();
        engine::Resources::Add("Sprites/Build", build);
        engine::Resources::Add("Sprites/Upgrade", upgrade);
    }
    // extra goes inside the node component after its upgrades and starts with a comma. before
    // holds whole objects placed ahead of the node and ends with a comma. A test that needs a
    // saved level has to store it before calling this.
    void LoadLift(const std::string& extra = "", const std::string& before = "") {
        Load(R"({"objects": [)" + before + R"({"name": "Lift", "position": [0, 0, 10],
            "components": [{"ModelLevelNode": {"id": "lift", "iconBuild": "Sprites/Build", "iconUpgrade": "Sprites/Upgrade", "upgrades": [
                {"cost": [{"type": "Definitions/Money", "amount": 10}]},
                {"cost": [{"type": "Definitions/Money", "amount": 40}, {"type": "Definitions/Gems", "amount": 7}]},
                {"cost": [{"type": "Definitions/Money", "amount": 0}]}])" +
             extra + R"(}}],
            "children": [{"name": "Zone", "position": [5, 0, 0],
                "components": [{"ModelLevelNodeTrigger": {}}, {"TriggerHitbox": {"method": "TriggerUpgrade"}}],
                "children": [{"name": "Box", "components": [{"BoxCollider": {"size": [2, 2, 2]}}]}]}]}]})");
        node = &Get<ModelLevelNode>("Lift");
        zone = &Get<ModelLevelNodeTrigger>("Lift/Zone");
        world().Step(); // the zone starts watching its node
    }
    // Moves to the centre of the box: the node at (0, 0, 10) plus the zone's offset (5, 0, 0). The
    // step lets the trigger system notice the move, and the bar still reads zero after it.
    void EnterZone() {
        playerObject.GetTransform().SetPosition({5, 0, 10});
        world().Step();
    }
    // The origin lies outside the box, which spans 4 to 6 in x and 9 to 11 in z.
    void LeaveZone() {
        playerObject.GetTransform().SetPosition({0, 0, 0});
        world().Step();
    }
    int Level() { return node->NodeLevel().Value(); }
};

TEST_F(ZoneTest, StandingFillsTheBarOverItsDurationThenPaysTheWholeStepInThatFrame) {
    balance->Receive(*money, 25);
    LoadLift();
    EnterZone();
    EXPECT_TRUE(zone->UpgradeVisible.Value());
    EXPECT_TRUE(zone->CanPay.Value());
    EXPECT_FLOAT_EQ(zone->Accumulation.Value(), 0.0f);
    EXPECT_TRUE(player.work.empty()) << "a paid step plays no working animation";

    StepFrames(179); // 3 s at 60 frames a second, less one frame
    EXPECT_NEAR(zone->Accumulation.Value(), 179.0f / 180.0f, 1e-4f);
    EXPECT_EQ(Level(), 0);
    EXPECT_EQ(Money(), 25);
    // The 180th frame fills the bar and pays 10 of the 25 in the same step, so the tests never see
    // a full bar with the price still unpaid.
    world().Step();
    EXPECT_EQ(Level(), 1);
    EXPECT_EQ(Money(), 15);
    EXPECT_FALSE(zone->UpgradeVisible.Value());
    EXPECT_FLOAT_EQ(zone->Accumulation.Value(), 0.0f);
    // One flight carries the 10 from the player to the node, and the paid step resets the
    // interstitial once.
    ASSERT_EQ(animations.calls.size(), 1u);
    EXPECT_EQ(animations.calls[0].kind, "money");
    EXPECT_EQ(animations.calls[0].amount, 10);
    EXPECT_EQ(animations.calls[0].from, "Player");
    EXPECT_EQ(animations.calls[0].to, "Lift");
    EXPECT_EQ(interstitial.resets, 1);
}

TEST_F(ZoneTest, OneVisitBuysOneStepEvenWhenTheNextIsAffordable) {
    balance->Receive(*money, 100);
    balance->Receive(*gems, 10);
    LoadLift();
    EnterZone();
    StepSeconds(3.0);
    ASSERT_EQ(Level(), 1);
    // The next step is affordable and the player is still inside, so the extra time would show a
    // second fill if one started.
    StepSeconds(5.0);
    EXPECT_EQ(Level(), 1);
    EXPECT_FALSE(zone->UpgradeVisible.Value());
    LeaveZone();
    EnterZone();
    StepSeconds(3.0);
    EXPECT_EQ(Level(), 2);
    // 100 - 10 - 40 = 50 money, and 10 - 7 = 3 gems.
    EXPECT_EQ(Money(), 50);
    EXPECT_EQ(balance->GetAmount(*gems), 3);
}

TEST_F(ZoneTest, LeavingBeforeTheBarIsFullEmptiesItAndTheNextVisitStartsFromZero) {
    balance->Receive(*money, 25);
    LoadLift();
    EnterZone();
    // 2.9 s is 174 of 180 frames, a bar at about 0.97.
    StepSeconds(2.9);
    EXPECT_GT(zone->Accumulation.Value(), 0.9f);
    LeaveZone();
    EXPECT_FLOAT_EQ(zone->Accumulation.Value(), 0.0f);
    EXPECT_FALSE(zone->UpgradeVisible.Value());
    EnterZone();
    EXPECT_FLOAT_EQ(zone->Accumulation.Value(), 0.0f);
    StepSeconds(2.9);
    EXPECT_EQ(Level(), 0);
    // This completes 3 s counted from the second entry. Had the first visit's time been kept, the
    // level would have risen earlier.
    StepSeconds(0.1);
    EXPECT_EQ(Level(), 1);
    EXPECT_EQ(Money(), 15);
}

TEST_F(ZoneTest, APausedGameDoesNotFillTheBar) {
    balance->Receive(*money, 25);
    LoadLift();
    EnterZone();
    world().GetTime().SetTimeScale(0.0f);
    StepSeconds(5.0);
    EXPECT_FLOAT_EQ(zone->Accumulation.Value(), 0.0f);
    EXPECT_EQ(Level(), 0);
    world().GetTime().SetTimeScale(1.0f);
    // The stopped 5 s added nothing, so a full 3 s has to pass now.
    StepSeconds(3.0);
    EXPECT_EQ(Level(), 1);
}

TEST_F(ZoneTest, AFreeStepPlaysTheWorkingAnimationAndChangesNoBalance) {
    // Level 2 makes the free third step the next one. Its price of 0 gives an empty label rather
    // than a zero.
    engine::Prefs::Get().SetInt("building_lift", 2);
    LoadLift();
    EXPECT_EQ(zone->UpgradeLabel.Value(), "");
    EnterZone();
    EXPECT_TRUE(player.Working());
    EXPECT_TRUE(zone->CanPay.Value());
    StepSeconds(3.0);
    EXPECT_EQ(Level(), 3);
    EXPECT_FALSE(player.Working());
    EXPECT_EQ(balance->Amounts().at("money"), 0);
    EXPECT_EQ(animations.calls.size(), 1u) << "an entry of 0 is still animated (it launches nothing)";
}

TEST_F(ZoneTest, AtTheHighestLevelTheZoneStaysIdle) {
    // Three upgrades make level 3 the top, so there is nothing left to buy.
    engine::Prefs::Get().SetInt("building_lift", 3);
    LoadLift();
    EnterZone();
    StepSeconds(4.0);
    EXPECT_FALSE(zone->UpgradeVisible.Value());
    EXPECT_EQ(Level(), 3);
    EXPECT_TRUE(player.work.empty());
}

TEST_F(ZoneTest, WithoutMoneyOrRewardedAdvertisementsNoBarIsShown) {
    auto& rewarded = Make("rewarded").AddComponent<FakeRewarded>();
    // A rewarded service is present, so it is the node's own setting that keeps the advertisement
    // away.
    LoadLift(R"(, "allowRewarded": false)");
    EnterZone();
    EXPECT_FALSE(zone->UpgradeVisible.Value());
    StepSeconds(4.0);
    EXPECT_FLOAT_EQ(zone->Accumulation.Value(), 0.0f);
    EXPECT_TRUE(rewarded.shown.empty());
    EXPECT_EQ(Level(), 0);
}

TEST_F(ZoneTest, MoneySpentDuringTheFillCancelsThePurchaseUntilTheNextVisit) {
    balance->Receive(*money, 10);
    LoadLift();
    EnterZone();
    StepSeconds(1.0);
    // A negative amount takes money away: 10 - 5 = 5, below the price of 10. After 3.5 s in total
    // the bar would have been full.
    balance->Receive(*money, -5);
    StepSeconds(2.5);
    EXPECT_EQ(Level(), 0);
    EXPECT_EQ(Money(), 5);
    EXPECT_TRUE(animations.calls.empty());
    EXPECT_FALSE(zone->UpgradeVisible.Value());
}

TEST_F(ZoneTest, AnUnaffordableStepAsksForAnAdvertisementAndTheRewardGrantsItWithABonus) {
    auto& rewarded = Make("rewarded").AddComponent<FakeRewarded>();
    // The next step costs 40 money and 7 gems, and the player will have 5 money.
    engine::Prefs::Get().SetInt("building_lift", 1);
    balance->Receive(*money, 5);
    LoadLift();
    // A quarter of the price: 40 × 0.25 = 10, and 7 × 0.25 = 1.75, rounded up to 2.
    EXPECT_EQ(zone->RewardedBonus.Value(), "10<sprite name=money>\n2<sprite name=gems>");
    EnterZone();
    EXPECT_TRUE(zone->UpgradeVisible.Value());
    EXPECT_FALSE(zone->CanPay.Value());
    StepSeconds(3.0);
    // The full bar only asks for the advertisement; level and balance wait for the reward
    // callback.
    ASSERT_EQ(rewarded.shown.size(), 1u);
    EXPECT_EQ(Level(), 1);
    EXPECT_EQ(Money(), 5) << "nothing is paid";

    // 99 can't be a real count here, so the check for 0 would fail if the watcher never ran.
    size_t flightsWhenLevelRose = 99;
    game::testing::ValueWatcher<int> levels;
    levels.action = [&](const int&) { flightsWhenLevelRose = animations.calls.size(); };
    node->NodeLevel().Subscribe(levels.Callback());
    // Running the stored callback plays the part of the advertisement being watched to its end.
    rewarded.shown[0]();
    EXPECT_EQ(Level(), 2);
    EXPECT_EQ(flightsWhenLevelRose, 0u) << "the level rises before any bonus flight";
    // The bonuses play one kind after another, each credited once its notes are launched.
    ASSERT_EQ(animations.calls.size(), 1u);
    EXPECT_EQ(animations.calls[0].amount, 10);
    EXPECT_EQ(animations.calls[0].from, "Player");
    EXPECT_EQ(animations.calls[0].to, "Player");
    EXPECT_EQ(Money(), 5);
    // Steps until the first flight reports its end, however many frames that takes. Its 10 are
    // credited then, 5 + 10 = 15, and the gem flight starts.
    while (animations.finished < 1)
        world().Step();
    EXPECT_EQ(Money(), 15);
    ASSERT_EQ(animations.calls.size(), 2u);
    EXPECT_EQ(animations.calls[1].kind, "gems");
    EXPECT_EQ(animations.calls[1].amount, 2); // 7 × 0.25 rounded up
    EXPECT_EQ(balance->GetAmount(*gems), 0);
    while (animations.finished < 2)
        world().Step();
    EXPECT_EQ(balance->GetAmount(*gems), 2);
    EXPECT_EQ(interstitial.resets, 0) << "a rewarded step does not count as activity";
    // levels is a local, and the node would otherwise keep a callback to it after the test body
    // ends.
    node->NodeLevel().Unsubscribe(levels.Callback());
}

TEST_F(ZoneTest, WithoutARewardedServiceTheFullBarDoesNothing) {
    LoadLift();
    EnterZone();
    // The bar shows although the player has no money, because rewarded steps are allowed unless
    // the node says otherwise.
    EXPECT_TRUE(zone->UpgradeVisible.Value());
    StepSeconds(3.0);
    EXPECT_FALSE(zone->UpgradeVisible.Value());
    EXPECT_EQ(Level(), 0);
}

TEST_F(ZoneTest, ARewardArrivingAfterTheZoneIsGoneIsIgnored) {
    auto& rewarded = Make("rewarded").AddComponent<FakeRewarded>();
    LoadLift();
    EnterZone();
    StepSeconds(3.0);
    ASSERT_EQ(rewarded.shown.size(), 1u);
    world().Destroy(Find("Lift"));
    // Completes the destruction now, so the callback kept by the fake really outlives the zone.
    world().FlushDestroyed();
    rewarded.shown[0]();
    EXPECT_TRUE(animations.calls.empty());
}

// What the zone's display shows at each level.
struct DisplayCase {
    const char* name;
    int stored;
    // The expected CanPurchase and CanUpgrade. No case has both: the first belongs to an unbuilt
    // node, the second to a built one below the top.
    bool purchase, upgrade;
    const char* caption;
    const char* kind;
    // Picks which of the fixture's two sprites is expected; the table is built without a fixture,
    // so it can't hold their pointers.
    bool buildIcon;
    const char* price;
};

// googletest finds this function through the argument's namespace and prints the case name in
// place of the struct's bytes.
void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class ZoneDisplay : public ZoneTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(ZoneDisplay, FollowsTheNodesLevel) {
    const DisplayCase& c = GetParam();
    engine::Prefs::Get().SetInt("building_lift", c.stored);
    LoadLift(R"(, "labelBuild": "BUILD LIFT")");
    EXPECT_EQ(zone->CanPurchase.Value(), c.purchase);
    EXPECT_EQ(zone->CanUpgrade.Value(), c.upgrade);
    EXPECT_EQ(zone->NodeLevel.Value(), c.caption);
    EXPECT_EQ(zone->UpgradeType.Value(), c.kind);
    EXPECT_EQ(zone->UpgradeImage.Value(), c.buildIcon ? build : upgrade);
    EXPECT_EQ(zone->UpgradeLabel.Value(), c.price);
    // Compares addresses: the lookup by name must return the same observable and not a copy.
    EXPECT_EQ(zone->GetObservableData<std::string>("UpgradeLabel"), &zone->UpgradeLabel)
        << "views find it by name";
}

// At level 2 an upgrade is still open but free, so the price is empty; at level 3 it is empty
// because no step is left. The last argument makes each case name part of the test name, so names
// must be unique and hold just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Zones, ZoneDisplay,
    ::testing::Values(DisplayCase{"Unbuilt", 0, true, false, "BUILD LIFT", "BUILD LIFT", true,
                                  "10<sprite name=cash>"},
                      DisplayCase{"Built", 1, false, true, "LEVEL 1", "UPGRADE", false,
                                  "40<sprite name=cash>\n7<sprite name=gem>"},
                      DisplayCase{"BeforeTheTop", 2, false, true, "LEVEL 2", "UPGRADE", false, ""},
                      DisplayCase{"Top", 3, false, false, "LEVEL 3", "UPGRADE", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZoneTest, AZoneBecomesAvailableWhenItsParentReachesTheLevel) {
    LoadLift(
        R"(, "parent": {"ref": "Base"}, "parentLevel": 2)",
        R"({"name": "Base", "components": [{"ModelLevelNode": {"id": "base", "upgrades": [{"cost": []}, {"cost": []}]}}]},)");
    // Base has two free steps. The first takes it to 1, short of the required 2; the second opens
    // the zone while the lift itself stays unbuilt.
    auto& base = Get<ModelLevelNode>("Base");
    EXPECT_FALSE(zone->CanPurchase.Value());
    EXPECT_FALSE(zone->CanUpgrade.Value());
    base.Upgrade();
    EXPECT_FALSE(zone->CanPurchase.Value());
    base.Upgrade();
    EXPECT_TRUE(zone->CanPurchase.Value()) << "the child's level event is re-raised";
    EXPECT_EQ(Level(), 0);
}

TEST_F(ZoneTest, SwitchingTheHitBoxOffEndsTheVisit) {
    // The free step is useful here because its working animation shows whether the visit is still
    // running.
    engine::Prefs::Get().SetInt("building_lift", 2);
    LoadLift();
    EnterZone();
    StepSeconds(1.0);
    ASSERT_TRUE(player.Working());
    // The player stays inside the box, so the visit has to end through the switch and not through
    // a move.
    Get<TriggerHitbox>("Lift/Zone").SetEnabled(false);
    world().Step();
    EXPECT_FALSE(zone->UpgradeVisible.Value());
    EXPECT_FLOAT_EQ(zone->Accumulation.Value(), 0.0f);
    EXPECT_FALSE(player.Working());
}

} // namespace
