/*
 * Steps a simulated world to check a station that turns items from several shelves into one
 * product while a player works it. Workers walk up and stock the shelves, then the tests advance
 * frames or seconds and read shelf counts, bubbles, the result column and the item pools. The work
 * tests tell two flags apart: startProcess follows stock, room and what the player carries, while
 * IsWork also needs the player at the stand. Further tests clear or destroy the station during a
 * delivery, when no item may stay active, and the last suite checks a bubble without any station.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "stacking/ConvertorBubble.h"
#include "stacking/ModelStackableConverterMemo.h"
#include "tests/common/LogCapture.h"
#include "tests/stacking/StationsFixture.h"

namespace {

using game::BubbleRole;
using game::ConvertorBubble;
using game::ModelStackableConverterMemo;
using game::StackableConverterSourceData;
using game::StackComponent;
using game::testing::CarryingPlayer;
using game::testing::FakeServicePoint;
using game::testing::StationsTest;
using enum game::StackableId;

// A bubble template: a count part holding the text, an icon part.
ConvertorBubble& MakeBubbleTemplate(engine::World& world) {
    // The small icon sits on the same object as the count part, so it shows and hides with the
    // text; the large icon has an object of its own and can be shown while the count is hidden.
    engine::Object& root = world.CreateTemplate("Bubble");
    ConvertorBubble& bubble = root.AddComponent<ConvertorBubble>();
    engine::Object& count = world.CreateObject("Count", &root);
    engine::Object& text = world.CreateObject("Text", &count);
    bubble.Text = &text.AddComponent<engine::WorldText>();
    bubble.IconSmall = &count.AddComponent<engine::SpriteRenderer>();
    engine::Object& icon = world.CreateObject("Icon", &root);
    bubble.IconLarge = &icon.AddComponent<engine::SpriteRenderer>();
    bubble.ToolTipCount = &count;
    bubble.ToolTipIcon = &icon;
    return bubble;
}

// Supplies a stocked wheel station to the tests. The icons are shared pointers kept here so that a
// test can compare a bubble's sprite with the very one given to the shelf.
class MemoTest : public StationsTest {
protected:
    std::shared_ptr<engine::Sprite> diskIcon = std::make_shared<engine::Sprite>();
    std::shared_ptr<engine::Sprite> tireIcon = std::make_shared<engine::Sprite>();
    // Stays null unless MakeMemo is called with withPoint; the world owns the component, so this
    // pointer is only for setting its flags and comparing.
    FakeServicePoint* point = nullptr;

    // Disks on a shelf at (-2, 0, 0), tires at (2, 0, 0), two of each at most, one of each per
    // wheel, one wheel a second; the player works it from (0, 0, -2); the column at (0, 0, 2).
    // With `withPoint`, a parts point stands beside it under the same parent.
    ModelStackableConverterMemo& MakeMemo(bool withPoint = false, int capacity = 4, int level = 1,
                                          std::vector<StackableConverterSourceData> extra = {}) {
        // The two inputs and the product must be known kinds before items of them can be spawned
        // or made.
        Kind(DiskFresh1);
        Kind(TireFresh1);
        Kind(WheelFresh1);
        ConvertorBubble& bubble = MakeBubbleTemplate(world());
        auto& memo = MakeStation<ModelStackableConverterMemo>(
            "wheels", glm::vec3(0), level, [&](ModelStackableConverterMemo& m, engine::Object& o) {
                m.capacity = capacity;
                m.levels = {{WheelFresh1, 1.0f}};
                m.bubblePrefab = &bubble;
                m.interactionPoint = &MakePoint(o, "Stand", glm::vec3(0, 0, -2));
                m.unstackAnchor = &MakePoint(o, "Column", glm::vec3(0, 0, 2));
                // The order of sources matters to the tests: Bubbles()[0] belongs to the disks,
                // and GetNeed lists disks before tires. In each entry the first number is the most
                // the shelf holds and the last is how many one wheel uses up.
                m.sources = {{DiskFresh1, 2, &MakePoint(o, "Disks", glm::vec3(-2, 0, 0)), diskIcon,
                              BubbleRole::Icon1, 1},
                             {TireFresh1, 2, &MakePoint(o, "Tires", glm::vec3(2, 0, 0)), tireIcon,
                              BubbleRole::Icon2, 1}};
                // Extra entries come after the two standard ones, so the first becomes sources[2]
                // and the second sources[3], the index that the duplicate report names.
                for (auto& s : extra)
                    m.sources.push_back(s);
                // The point goes on the station's parent, not on the station's own object, because
                // the station looks for its parts point beside itself.
                if (withPoint) point = &o.Parent()->AddComponent<FakeServicePoint>();
            });
        return memo;
    }

    // A worker carrying `n` items of `kind`, standing at `at`.
    StackComponent& Worker(game::StackableId kind, int n, const glm::vec3& at) {
        // Loading happens far from the shelves, and the picks get time to land before the worker
        // is moved; otherwise a delivery could start while the load is still in flight.
        StackComponent& worker = MakeStack(glm::vec3(20, 0, 20), 6);
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(worker.Pick(Spawn(kind)));
        StepFrames(kFlightFrames);
        Place(worker, at);
        return worker;
    }

    // Both shelves full, the workers gone.
    void Stock(ModelStackableConverterMemo& memo) {
        // Both workers stand half a unit outside their shelf. The station takes one delivery at a
        // time, so four items need four flights, each with a frame to start the next: 4 *
        // (kFlightFrames + 1). Moving the workers off afterwards keeps them from taking part in
        // what the test does next.
        StackComponent& disks = Worker(DiskFresh1, 2, glm::vec3(-2.5f, 0, 0));
        StackComponent& tires = Worker(TireFresh1, 2, glm::vec3(2.5f, 0, 0));
        StepFrames(4 * (kFlightFrames + 1));
        Place(disks, glm::vec3(20, 0, 20));
        Place(tires, glm::vec3(20, 0, 20));
        // A failed ASSERT leaves only this helper; the calling test still goes on.
        ASSERT_EQ(memo.GetSourceStackCount(DiskFresh1), 2);
        ASSERT_EQ(memo.GetSourceStackCount(TireFresh1), 2);
    }
};

TEST_F(MemoTest, DeliveriesFillEachShelfOneAtATimeAndTheBubblesCount) {
    ModelStackableConverterMemo& memo = MakeMemo();
    StepFrames(1);
    ASSERT_EQ(memo.Bubbles().size(), 2u);
    // The reference stays in use through the whole test, so the checks below follow one bubble as
    // it changes from the icon to the count.
    const ConvertorBubble& disks = *memo.Bubbles()[0];
    EXPECT_TRUE(disks.GetObject().ActiveSelf()) << "an empty shelf shows what to bring";
    EXPECT_TRUE(disks.ToolTipIcon->ActiveSelf());
    EXPECT_EQ(disks.IconLarge->sprite, diskIcon);
    EXPECT_NEAR(disks.GetTransform().Position().x, -2.0f, 1e-5f);
    EXPECT_EQ(memo.GetNeed(), (std::vector{DiskFresh1, TireFresh1}));

    // Three disks for a shelf of two: the third must stay with the worker.
    StackComponent& worker = Worker(DiskFresh1, 3, glm::vec3(-2.5f, 0, 0));
    StepFrames(1);
    EXPECT_TRUE(memo.InAnim());
    // The item leaves the worker's count as soon as its flight starts, but the shelf counts it
    // only after landing.
    EXPECT_EQ(worker.Count(), 2) << "one delivery at a time";
    StepFrames(kFlightFrames);
    EXPECT_EQ(memo.GetSourceStackCount(DiskFresh1), 1);
    EXPECT_EQ(disks.Text->text, "1/2");
    EXPECT_TRUE(disks.ToolTipCount->ActiveSelf());
    EXPECT_FALSE(disks.ToolTipIcon->ActiveSelf());
    StepFrames(3 * (kFlightFrames + 1));
    EXPECT_EQ(memo.GetSourceStackCount(DiskFresh1), 2);
    EXPECT_EQ(worker.Count(), 1) << "the shelf is full";
    EXPECT_EQ(disks.Text->text, "2/2");
    EXPECT_EQ(memo.GetNeed(), (std::vector{TireFresh1}));
    EXPECT_EQ(memo.GetSourceStackCount(WheelUsed), 0) << "not a source";
    // Stored items lie in a column on the shelf.
    EXPECT_FALSE(memo.IsWork.Value()) << "no tires yet";
}

TEST_F(MemoTest, WorksOnlyWhileThePlayerStandsThereAndThereIsRoom) {
    // Room for one wheel on the column, and a player who can carry one, so the second wheel
    // already fills everything.
    ModelStackableConverterMemo& memo = MakeMemo(false, 1);
    CarryingPlayer& player = MakePlayer(glm::vec3(9, 0, 9), 1);
    Stock(memo);
    StepSeconds(2.0);
    EXPECT_TRUE(memo.startProcess) << "the rule holds";
    EXPECT_FALSE(memo.IsWork.Value()) << "but the player is away";
    EXPECT_TRUE(memo.IsEmpty());

    const glm::vec3 stand(0, 0, -2.5f);
    Place(player.Stack(), stand);
    // The conversion takes 1 s. Half a second is spent here, the 3 s away add nothing, and 0.4 s
    // more makes 0.9 s, so both shelves are still untouched. The next 0.2 s brings it to 1.1 s,
    // and one disk and one tire are used up together.
    StepSeconds(0.5);
    EXPECT_TRUE(memo.IsWork.Value());
    // Leaving pauses the timer where it stands; coming back resumes it.
    Place(player.Stack(), glm::vec3(9, 0, 9));
    StepSeconds(3.0);
    EXPECT_TRUE(memo.IsEmpty());
    EXPECT_EQ(memo.GetSourceStackCount(DiskFresh1), 2);
    Place(player.Stack(), stand);
    StepSeconds(0.4);
    EXPECT_EQ(memo.GetSourceStackCount(DiskFresh1), 2);
    StepSeconds(0.2);
    EXPECT_EQ(memo.GetSourceStackCount(DiskFresh1), 1);
    EXPECT_EQ(memo.GetSourceStackCount(TireFresh1), 1);
    StepFrames(kFlightFrames);
    EXPECT_EQ(player.Stack().CountTyped(WheelFresh1), 1) << "the player at the stand takes the result";

    // The full player leaves the next wheel on the column, which then has no room (capacity 1):
    // with the shelves stocked again the run ends and nothing more is made.
    StepSeconds(1.0);
    ASSERT_EQ(memo.Result().size(), 1u);
    EXPECT_EQ(memo.Result()[0]->Id, WheelFresh1);
    EXPECT_TRUE(memo.CanInteract.Value());
    // Restocking rules out empty shelves as the reason for stopping: with two of each present, the
    // full column alone must turn startProcess off.
    Stock(memo);
    StepSeconds(2.0);
    EXPECT_EQ(memo.Result().size(), 1u);
    EXPECT_EQ(memo.GetSourceStackCount(DiskFresh1), 2);
    EXPECT_FALSE(memo.IsWork.Value());
    EXPECT_FALSE(memo.startProcess);
}

TEST_F(MemoTest, ThePlayerCarryingOtherItemsStopsTheRun) {
    ModelStackableConverterMemo& memo = MakeMemo();
    CarryingPlayer& player = MakePlayer(glm::vec3(0, 0, -2.5f));
    // Stock checks that both shelves still hold two, so no wheel was made before the paint is
    // picked up. The 3 s that follow would otherwise be enough for two wheels.
    Stock(memo);
    ASSERT_TRUE(player.Stack().Pick(Spawn(Paint)));
    StepSeconds(3.0);
    EXPECT_TRUE(memo.IsEmpty());
    EXPECT_FALSE(memo.startProcess);
}

// The first two flags are copied to the fake point; works tells whether a wheel is expected.
struct PointCase {
    const char* name;
    bool empty;
    bool used;
    bool works;
};

class MemoServicePoint : public MemoTest, public ::testing::WithParamInterface<PointCase> {};

// A parts point beside it must have a car in whose used part is off.
TEST_P(MemoServicePoint, NeedsACarWithoutItsUsedPart) {
    const PointCase& c = GetParam();
    ModelStackableConverterMemo& memo = MakeMemo(true);
    ASSERT_EQ(memo.ServicePoint(), point);
    // Set before stocking, so the station has no materials to work with until the point is in the
    // state under test.
    point->empty = c.empty;
    point->used = c.used;
    CarryingPlayer& player = MakePlayer(glm::vec3(0, 0, -2.5f));
    Stock(memo);
    StepSeconds(1.5);
    // The finished wheel may be with the player or on the column, so both places are added up; the
    // case asks only whether one was made.
    EXPECT_EQ(player.Stack().CountTyped(WheelFresh1) + int(memo.Result().size()) > 0, c.works);
}

// The name becomes part of the test's name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Memo, MemoServicePoint,
                         ::testing::Values(PointCase{"NoCar", true, false, false},
                                           PointCase{"UsedPartStillOn", false, true, false},
                                           PointCase{"UsedPartOff", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoTest, APointOfAnotherServiceIsNotItsPartsPoint) {
    ModelStackableConverterMemo& memo =
        MakeStation<ModelStackableConverterMemo>("washer", glm::vec3(0), 1, [](auto&, engine::Object& o) {
            o.Parent()->AddComponent<FakeServicePoint>().type = game::ServiceType::Wash;
        });
    EXPECT_EQ(memo.ServicePoint(), nullptr);
}

TEST_F(MemoTest, ClearDuringADeliveryReturnsTheItemOnceAndForgetsTheShelves) {
    ModelStackableConverterMemo& memo = MakeMemo();
    Worker(TireFresh1, 2, glm::vec3(2.5f, 0, 0));
    // One frame starts the first delivery, its flight lands it, and the next begins in the frames
    // left over. That leaves one tire on the shelf and one in the air, two active in all.
    StepFrames(kFlightFrames + 2);
    ASSERT_EQ(memo.GetSourceStackCount(TireFresh1), 1);
    ASSERT_TRUE(memo.InAnim());
    ASSERT_EQ(Active(TireFresh1), 2);
    memo.Clear();
    EXPECT_FALSE(memo.InAnim());
    EXPECT_EQ(Active(TireFresh1), 0);
    EXPECT_EQ(memo.GetSourceStackCount(TireFresh1), 0);
    StepFrames(2);
    EXPECT_TRUE(memo.Bubbles().empty());
    StepFrames(kFlightFrames);
    EXPECT_EQ(Active(TireFresh1), 0) << "the flight does not land it again";
    // Two tires were spawned, so two idle ones mean that neither the shelf nor the flight gave its
    // item back a second time.
    EXPECT_EQ(PoolOf(TireFresh1).IdleCount(), 2u) << "each item returned once";
}

TEST_F(MemoTest, DestroyedWithItsLevelItLeavesNoItemBehind) {
    ModelStackableConverterMemo& memo = MakeMemo();
    CarryingPlayer& player = MakePlayer(glm::vec3(0, 0, -2.5f), 1);
    Stock(memo);
    // At 1 s a wheel, 2.2 s uses up both pairs: the first wheel fills the player, the second stays
    // on the column.
    StepSeconds(2.2);
    ASSERT_TRUE(memo.HaveResult()) << "the full player leaves the second wheel";
    Place(player.Stack(), glm::vec3(9, 0, 9));
    Worker(TireFresh1, 1, glm::vec3(2.5f, 0, 0));
    StepFrames(2);
    ASSERT_TRUE(memo.InAnim());
    // At this moment the station has a wheel on its column and a tire in flight, and both must go
    // back; the carried wheel belongs to the player's stack and survives.
    world().Destroy(*memo.GetObject().Parent());
    StepFrames(1);
    EXPECT_EQ(Active(TireFresh1), 0);
    EXPECT_EQ(Active(DiskFresh1), 0);
    EXPECT_EQ(Active(WheelFresh1), 1) << "only the one the player carries";
}

TEST_F(MemoTest, StarterKindHighlightsAndAListedTwiceKindIsReported) {
    // The capture has to exist before MakeMemo, or the report made during setup would be missed.
    engine::testing::LogCapture capture;
    Kind(WheelUsed);
    ModelStackableConverterMemo& memo = MakeMemo(false, 4, 1,
                                                 {{WheelUsed, 0, {}, nullptr, BubbleRole::Starter, 0},
                                                  {TireFresh1, 5, {}, nullptr, BubbleRole::None, 1}});
    std::vector<std::string> errors = capture.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "ModelStackableConverterMemo on 'wheels/Station': sources[3].sourceId: TireFresh1 is listed "
              "twice; the second entry is ignored");
    EXPECT_EQ(memo.GetNeed(), (std::vector{DiskFresh1, TireFresh1}))
        << "the starter needs nothing on its shelf";
    CarryingPlayer& player = MakePlayer(glm::vec3(9, 0, 9));
    StepFrames(1);
    EXPECT_FALSE(memo.CanInteract.Value());
    ASSERT_TRUE(player.Stack().Pick(Spawn(WheelUsed)));
    // The player stays at (9, 0, 9), so carrying the starter kind is enough for the highlight,
    // wherever the player is.
    StepFrames(kFlightFrames + 1);
    EXPECT_TRUE(memo.CanInteract.Value());
}

// At level 0 both bubbles exist but are inactive; reaching level 1 shows them.
TEST_F(MemoTest, BubblesHideWhileTheNodeIsNotBuilt) {
    ModelStackableConverterMemo& memo = MakeMemo(false, 4, 0);
    StepFrames(1);
    ASSERT_EQ(memo.Bubbles().size(), 2u);
    EXPECT_FALSE(memo.Bubbles()[0]->GetObject().ActiveSelf());
    SetLevel(memo, 1);
    EXPECT_TRUE(memo.Bubbles()[0]->GetObject().ActiveSelf());
}

// The inputs are current, max and noCounter; the rest is the expected outcome: the returned value,
// the two parts' visibility and the text.
struct BubbleCase {
    const char* name;
    int current;
    int max;
    bool noCounter;
    bool shown;
    bool count;
    bool icon;
    const char* text;
};

class Bubble : public engine::testing::TestWorld, public ::testing::WithParamInterface<BubbleCase> {};

TEST_P(Bubble, CheckPositionShowsWhatToBringOrTheCount) {
    const BubbleCase& c = GetParam();
    // The checks run on an instance, leaving the template as it was built.
    ConvertorBubble& bubble =
        *world().Instantiate(MakeBubbleTemplate(world()).GetObject()).GetComponent<ConvertorBubble>();
    bubble.Current = c.current;
    bubble.MaxCount = c.max;
    EXPECT_EQ(bubble.CheckPosition(c.noCounter), c.shown);
    EXPECT_EQ(bubble.ToolTipCount->ActiveSelf(), c.count);
    EXPECT_EQ(bubble.ToolTipIcon->ActiveSelf(), c.icon);
    EXPECT_EQ(bubble.Text->text, c.text);
}

// NoCounter and BeyondMost both hide the bubble but differ in the text: with 2 of 3 and no
// counter, "2/3" is still written, while 4 of 3 leaves the text empty.
INSTANTIATE_TEST_SUITE_P(Memo, Bubble,
                         ::testing::Values(BubbleCase{"Empty", 0, 3, false, true, false, true, ""},
                                           BubbleCase{"TwoOfThree", 2, 3, false, true, true, false, "2/3"},
                                           BubbleCase{"Full", 3, 3, false, true, true, false, "3/3"},
                                           BubbleCase{"NoCounter", 2, 3, true, false, false, false, "2/3"},
                                           BubbleCase{"BeyondMost", 4, 3, false, false, false, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
