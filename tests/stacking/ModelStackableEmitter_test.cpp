/*
 * Checks a station that hands items to carriers in reach: it waits for the carrier's own timer,
 * slides a pooled item sideways, then offers it to the carrier, who picks it up or refuses it.
 * Tests place a carrier, step frames and watch InAnim, the carrier's count and the number of
 * active items. While a slide runs the emitter starts no other hand-out. Whatever interrupts the
 * slide, whether refusal, disabling or destruction, the item must return to its pool, so active
 * items should match carried ones at the end. The remaining tests cover reach, weight, kind, level
 * and the reports for bad setup.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stacking/ModelStackableEmitter.h"
#include "tests/common/LogCapture.h"
#include "tests/stacking/StationsFixture.h"

namespace {

using game::ModelStackableEmitter;
using game::StackableEmitterLevelData;
using game::StackComponent;
using game::testing::CarryingPlayer;
using game::testing::StationsTest;
using enum game::StackableId;

// Its emitters have a single level record, which serves node level 1; a test that asks for level 2
// gets an emitter without a matching record.
class EmitterTest : public StationsTest {
protected:
    // A built fuel rack at the origin whose items appear 1 unit up, at its own place.
    ModelStackableEmitter& MakeEmitter(const std::string& id, float cooldown, float radius = 1.0f,
                                       game::StackableId kind = Fuel, int level = 1,
                                       const glm::vec3& at = glm::vec3(0)) {
        // The kind is registered before the station is made, because an emitter whose kind lacks a
        // database entry reports an error and hands out nothing.
        Kind(kind);
        return MakeStation<ModelStackableEmitter>(
            id, at, level, [&](ModelStackableEmitter& e, engine::Object& o) {
                e.stackableId = kind;
                e.radius = radius;
                e.levels = {StackableEmitterLevelData{cooldown}};
                e.spawnPoint = &MakePoint(o, "Spawn", glm::vec3(0, 1, 0));
            });
    }

    // Frames until the emitter starts a hand-out (InAnim), at most `limit`.
    int FramesUntilHandOut(ModelStackableEmitter& emitter, int limit) {
        for (int f = 1; f <= limit; ++f) {
            StepFrames(1);
            if (emitter.InAnim()) return f;
        }
        return -1;
    }
};

// The carrier's own timer sets the pace: alone, the first item comes after one cooldown; in
// reach of two emitters the timer is asked twice a frame and the first item comes in half the
// time. Afterwards the player fills up at one item per cooldown plus the 0.3 s slide.
TEST_F(EmitterTest, PacingComesFromTheCarriersTimerAndTwoEmittersDoubleIt) {
    ModelStackableEmitter& one = MakeEmitter("rack1", 1.0f);
    CarryingPlayer& player = MakePlayer(glm::vec3(0.5f, 0, 0), 4);
    const int alone = FramesUntilHandOut(one, 200);
    // A cooldown of 1 s is 60 frames; the tolerance of one allows for the frame in which the timer
    // is first asked.
    EXPECT_NEAR(alone, 60, 1);
    StepFrames(kFlightFrames * 2);
    EXPECT_EQ(player.Stack().Count(), 1);

    // Full at 4 by the carrier's weight, and the emitter stops handing out.
    StepSeconds(3 * (1.0 + 0.35) + 0.5);
    EXPECT_EQ(player.Stack().Count(), 4);
    StepSeconds(3);
    EXPECT_EQ(player.Stack().Count(), 4);
    EXPECT_FALSE(one.CanInteract.Value()) << "no room left";
}

TEST_F(EmitterTest, TwoEmittersInReachRunTheSharedTimerTwiceAsFast) {
    ModelStackableEmitter& a = MakeEmitter("rackA", 1.0f);
    // The racks are 1 apart with the player midway, 0.5 from each; the square, 0.25, is within the
    // radius of 1 for both.
    ModelStackableEmitter& b = MakeEmitter("rackB", 1.0f, 1.0f, Fuel, 1, glm::vec3(1, 0, 0));
    MakePlayer(glm::vec3(0.5f, 0, 0), 4);
    int frames = -1;
    for (int f = 1; f <= 200 && frames < 0; ++f) {
        StepFrames(1);
        if (a.InAnim() || b.InAnim()) frames = f;
    }
    EXPECT_NEAR(frames, 30, 1);
    // Exactly one may be sliding: the request that used up the timer started it over, so the other
    // rack has to wait again.
    EXPECT_NE(a.InAnim(), b.InAnim()) << "the one that asked when the time was up";
}

// The reach is the square root of `radius`, measured on the ground, inclusive.
struct ReachCase {
    float radius;
    float distance;
    bool served;
};

class EmitterReach : public EmitterTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(EmitterReach, SquaredGroundDistanceIsComparedWithRadius) {
    const ReachCase& c = GetParam();
    ModelStackableEmitter& emitter = MakeEmitter("rack", 0.0f, c.radius);
    // Height does not count.
    CarryingPlayer& player = MakePlayer(glm::vec3(0, 3, c.distance), 4);
    // Long enough for a slide and a pick flight but not for a second item, so the count is 0 or 1.
    StepFrames(2 * kFlightFrames + 2);
    EXPECT_EQ(player.Stack().Count(), c.served ? 1 : 0);
    EXPECT_TRUE(emitter.CanInteract.Value()) << "the highlight does not depend on reach";
}

// Each radius is tried at and around its edge: for 4, a distance of 2.0 gives exactly 4 and is
// served, while 2.1 gives 4.41 and is not. For 0.25, 0.5 is served and 0.6, at 0.36, is not.
INSTANTIATE_TEST_SUITE_P(Emitter, EmitterReach,
                         ::testing::Values(ReachCase{4, 1.9f, true}, ReachCase{4, 2.0f, true},
                                           ReachCase{4, 2.1f, false}, ReachCase{1, 1.0f, true},
                                           ReachCase{1, 1.05f, false}, ReachCase{0.25f, 0.5f, true},
                                           ReachCase{0.25f, 0.6f, false}));

// Capacity is measured in weight, not in items, which is why fuelWeight is part of the case.
struct RefusalCase {
    const char* name;
    std::vector<game::StackableId> carried;
    int capacity;
    int fuelWeight;
    int level;
    bool served;
    bool canInteract;
};

class EmitterRefusals : public EmitterTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(EmitterRefusals, KindWeightAndLevel) {
    const RefusalCase& c = GetParam();
    // MakeEmitter registers Fuel again without a weight, and the weight cases depend on the one
    // given here still holding afterwards.
    Kind(Fuel, 0.5f, c.fuelWeight);
    ModelStackableEmitter& emitter = MakeEmitter("rack", 0.0f, 1.0f, Fuel, c.level);
    CarryingPlayer& player = MakePlayer(glm::vec3(3, 0, 0), c.capacity);
    for (game::StackableId id : c.carried)
        ASSERT_TRUE(player.Stack().Pick(Spawn(id)));
    // The load is picked up 3 units away, where the square, 9, is beyond the radius of 1, so the
    // emitter cannot add to it before the test places the player.
    StepFrames(kFlightFrames);
    Place(player.Stack(), glm::vec3(0));
    StepFrames(1);
    EXPECT_EQ(emitter.CanInteract.Value(), c.canInteract);
    EXPECT_EQ(emitter.InAnim(), c.served);
    // One hand-out, then away before the next.
    StepFrames(kFlightFrames);
    Place(player.Stack(), glm::vec3(3, 0, 0));
    StepFrames(2 * kFlightFrames);
    EXPECT_EQ(player.Stack().Count(), int(c.carried.size()) + (c.served ? 1 : 0));
    EXPECT_EQ(Active(Fuel), player.Stack().CountTyped(Fuel)) << "nothing left lying at the emitter";
}

// TooHeavy carries 2 and would reach 4 with another item, above its capacity of 3; ExactlyFits
// reaches the same 4 with a capacity of 4 and is served. In these cases the highlight agrees with
// the hand-out.
INSTANTIATE_TEST_SUITE_P(Emitter, EmitterRefusals,
                         ::testing::Values(RefusalCase{"EmptyStack", {}, 4, 1, 1, true, true},
                                           RefusalCase{"SameKind", {Fuel}, 4, 1, 1, true, true},
                                           RefusalCase{"OtherKind", {Paint}, 4, 1, 1, false, false},
                                           RefusalCase{"TooHeavy", {Fuel}, 3, 2, 1, false, false},
                                           RefusalCase{"ExactlyFits", {Fuel}, 4, 2, 1, true, true},
                                           RefusalCase{"NotBuilt", {}, 4, 1, 0, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EmitterTest, EveryCarrierInReachGetsAnItemInTheSameFrame) {
    // With a radius of 4, the carriers at distance 1 are in reach and the one at 5, squared 25, is
    // not.
    ModelStackableEmitter& emitter = MakeEmitter("rack", 0.0f, 4.0f);
    StackComponent& a = MakeStack(glm::vec3(1, 0, 0));
    StackComponent& b = MakeStack(glm::vec3(-1, 0, 0));
    StackComponent& far = MakeStack(glm::vec3(5, 0, 0));
    StepFrames(1);
    EXPECT_TRUE(emitter.InAnim());
    EXPECT_EQ(Active(Fuel), 2);
    StepFrames(1);
    EXPECT_EQ(Active(Fuel), 2) << "the slides hold the emitter";
    StepFrames(2 * kFlightFrames);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(b.Count(), 1);
    EXPECT_EQ(far.Count(), 0);
}

// The item slides a third of a unit to the spawn point's left, 10 % past and back, turning its
// up axis from the spawn point's forward to the world's up.
TEST_F(EmitterTest, HandOutSlidesLeftWithAnOvershootAndStandsUp) {
    ModelStackableEmitter& emitter = MakeEmitter("rack", 0.0f, 4.0f);
    MakeStack(glm::vec3(1, 0, 0));
    StepFrames(1);
    ASSERT_TRUE(emitter.InAnim());
    game::Stackable* item = nullptr;
    // The item is not in a stack yet, so it is looked up among the pool holder's children; with
    // one carrier in reach only one of them is active.
    for (engine::Transform* child : PoolOf(Fuel).Holder()->GetTransform().Children())
        if (child->GetObject().ActiveSelf()) item = child->GetObject().GetComponent<game::Stackable>();
    ASSERT_NE(item, nullptr);
    const glm::vec3 spawn(0, 1, 0);
    float farthest = 0.0f;
    glm::vec3 last{0.0f};
    glm::vec3 firstUp{0.0f};
    // The slide lasts 0.3 s, or 18 frames. The loop ends with it, before the flight to the carrier
    // could move the item away from the line being checked.
    for (int f = 0; f < 17 && emitter.InAnim(); ++f) {
        StepFrames(1);
        last = item->GetTransform().Position();
        if (f == 0) firstUp = item->GetTransform().Up();
        farthest = std::max(farthest, spawn.x - last.x);
        EXPECT_NEAR(last.y, 1.0f, 1e-4f);
        EXPECT_NEAR(last.z, 0.0f, 1e-4f);
    }
    // The rest point is 1/3 to the left; 10 % past it is 1.1 / 3, about 0.367, the largest
    // distance seen.
    EXPECT_NEAR(farthest, 1.1f / 3.0f, 0.01f);
    // Read after one step, when the turn has already begun, so the bound is 0.8 and not 1.
    EXPECT_GT(firstUp.z, 0.8f) << "starts lying along the spawn point's forward";
    EXPECT_NEAR(item->GetTransform().Up().y, 1.0f, 0.05f);
}

// Two emitters hand out to a carrier with room for one: the second item is refused at the end of
// its slide and goes back rather than lying at the emitter for good.
TEST_F(EmitterTest, ItemRefusedAtTheEndOfTheSlideGoesBackToItsPool) {
    MakeEmitter("rackA", 0.0f);
    MakeEmitter("rackB", 0.0f, 1.0f, Fuel, 1, glm::vec3(0.5f, 0, 0));
    CarryingPlayer& player = MakePlayer(glm::vec3(0.25f, 0, 0), 1);
    StepFrames(1);
    // Both racks start in the same frame although there is room for one: an item still sliding
    // does not count towards the carrier's load.
    EXPECT_EQ(Active(Fuel), 2);
    StepFrames(2 * kFlightFrames);
    EXPECT_EQ(player.Stack().Count(), 1);
    EXPECT_EQ(Active(Fuel), 1);
}

TEST_F(EmitterTest, DisabledOrDestroyedMidSlideReturnsTheItem) {
    ModelStackableEmitter& disabled = MakeEmitter("rackA", 0.0f);
    StackComponent& a = MakeStack(glm::vec3(0.5f, 0, 0));
    StepFrames(1);
    ASSERT_TRUE(disabled.InAnim());
    disabled.SetEnabled(false);
    // Waiting well past the end of the slide shows that no pick follows once the emitter is
    // disabled.
    StepFrames(2 * kFlightFrames);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(Active(Fuel), 0);

    // This rack stands 10 units away, so the first carrier is out of its reach and the two halves
    // of the test do not mix.
    ModelStackableEmitter& destroyed = MakeEmitter("rackB", 0.0f, 1.0f, Fuel, 1, glm::vec3(10, 0, 0));
    StackComponent& b = MakeStack(glm::vec3(10.5f, 0, 0));
    StepFrames(1);
    ASSERT_TRUE(destroyed.InAnim());
    world().Destroy(*destroyed.GetObject().Parent());
    StepFrames(1);
    EXPECT_EQ(Active(Fuel), 0) << "back at once";
    // The slide would have ended by now; the carrier still having nothing shows that it did not go
    // on after the emitter was gone.
    StepFrames(2 * kFlightFrames);
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(Active(Fuel), 0);
}

TEST_F(EmitterTest, BadKindIsReportedOnceWithObjectAndFieldAndTheRestPlays) {
    engine::testing::LogCapture capture;
    // Water has no entry in this database; Paint has one without a template.
    ModelStackableEmitter& water = MakeStation<ModelStackableEmitter>(
        "water", glm::vec3(0), 1, [](auto& e, auto&) { e.stackableId = Water; });
    database->Data[Paint] = game::StackableDefinition{};
    ModelStackableEmitter& paint = MakeStation<ModelStackableEmitter>(
        "paint", glm::vec3(0), 1, [](auto& e, auto&) { e.stackableId = Paint; });
    ModelStackableEmitter& fuel = MakeEmitter("fuel", 0.0f, 4.0f);
    CarryingPlayer& player = MakePlayer(glm::vec3(0.5f, 0, 0), 4);
    // Sixty frames pass, yet two errors are expected in all, so a bad emitter reports once and not
    // on every update.
    StepFrames(60);
    EXPECT_GE(player.Stack().Count(), 2) << "the sound emitter keeps working";
    EXPECT_FALSE(water.CanInteract.Value());
    EXPECT_FALSE(paint.CanInteract.Value());
    EXPECT_FALSE(water.InAnim());
    EXPECT_TRUE(fuel.CanInteract.Value());
    std::vector<std::string> errors = capture.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    // Sorting makes the check independent of which station reports first; "paint" comes before
    // "water".
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors[0],
              "ModelStackableEmitter on 'paint/Station': stackableId: the stackable database has no "
              "template for Paint; it hands out nothing");
    EXPECT_EQ(errors[1],
              "ModelStackableEmitter on 'water/Station': stackableId: the stackable database has no "
              "entry for Water; it hands out nothing");
}

TEST_F(EmitterTest, WithoutLevelRecordsItIsReportedAndHandsOutWithNoWait) {
    engine::testing::LogCapture capture;
    // The only record has a cooldown of 5 s and belongs to level 1. A hand-out in the first frame
    // shows that this value is not borrowed for level 2.
    ModelStackableEmitter& emitter = MakeEmitter("rack", 5.0f, 1.0f, Fuel, 2);
    CarryingPlayer& player = MakePlayer(glm::vec3(0.5f, 0, 0), 4);
    StepFrames(1);
    EXPECT_TRUE(emitter.InAnim()) << "level 2 has no record: cooldown 0";
    // Slide, pick flight; the next slide starts as soon as the first ends.
    StepFrames(3 * kFlightFrames + 2);
    EXPECT_EQ(player.Stack().Count(), 2);
    std::vector<std::string> errors = capture.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // Only the start of the message is compared, so the wording after the level number is left
    // open.
    EXPECT_NE(errors[0].find("ModelStackableEmitter on 'rack/Station': levels: no record for node level 2"),
              std::string::npos)
        << errors[0];
}

} // namespace
