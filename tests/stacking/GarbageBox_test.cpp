/*
 * Checks how stations take unwanted items out of carriers' stacks. A garbage box takes one item of
 * each listed kind from every carrier in reach, nudges them for 0.3 s, throws them in and only
 * then takes again; a recycler passes its kinds to an unstack point instead. The tests load
 * carriers out of reach, move them in and step frames, counting in flight times. Items are pooled
 * by kind, so a finished or interrupted throw must leave none active.
 */
#include <gtest/gtest.h>

#include "stacking/GarbageBox.h"
#include "stacking/ModelStackableRecycler.h"
#include "tests/common/LogCapture.h"
#include "tests/stacking/StationsFixture.h"

namespace {

using game::GarbageBox;
using game::ModelStackableRecycler;
using game::StackComponent;
using game::testing::CarryingPlayer;
using game::testing::StationsTest;
using enum game::StackableId;

class GarbageBoxTest : public StationsTest {
protected:
    // A box at (0, 0, 3) taking used wheels, then used engines, from carriers standing at the
    // origin. It works whether or not its node is built.
    GarbageBox& MakeBox(int level = 0) {
        return MakeStation<GarbageBox>("bin", glm::vec3(0, 0, 3), level,
                                       [&](GarbageBox& box, engine::Object& o) {
                                           box.radius = 1.0f;
                                           box.sourceIds = {WheelUsed, EngineUsed};
                                           // The point lies 3 behind the box at z = 3, which puts
                                           // it at the origin. With a radius of 1, carriers at x =
                                           // 0.5 or -0.5 are in reach and one at x = 3 is not.
                                           box.interactionPoint = &MakePoint(o, "Stand", glm::vec3(0, 0, -3));
                                       });
    }
    // Loads the stack at (20, 0, 20), out of the box's reach, and waits for the items to land
    // before moving it. Otherwise the box could take items while the stack is still being filled.
    StackComponent& Carrier(std::initializer_list<game::StackableId> kinds, const glm::vec3& at) {
        StackComponent& carrier = MakeStack(glm::vec3(20, 0, 20), 6);
        // Mixed kinds land together when picked in one frame.
        for (game::StackableId id : kinds)
            EXPECT_TRUE(carrier.Pick(Spawn(id)));
        StepFrames(kFlightFrames);
        Place(carrier, at);
        return carrier;
    }
};

// One item of each listed kind per carrier, then a 0.3 s nudge before the next.
TEST_F(GarbageBoxTest, TakesOneItemOfEachListedKindPerCarrierPerNudge) {
    GarbageBox& box = MakeBox();
    StackComponent& a = Carrier({WheelUsed, EngineUsed, WheelUsed, Paint}, glm::vec3(20, 0, 20));
    StackComponent& b = Carrier({EngineUsed, EngineUsed}, glm::vec3(20, 0, 20));
    StackComponent& far = Carrier({WheelUsed}, glm::vec3(3, 0, 0));
    // Both are moved in after all three are loaded. Loading a carrier steps frames, in which the
    // box would already have started on one placed earlier.
    Place(a, glm::vec3(0.5f, 0, 0));
    Place(b, glm::vec3(-0.5f, 0, 0));
    StepFrames(1);
    // One wheel and one engine leave in the same frame; the second wheel has to wait for the next
    // round.
    EXPECT_EQ(Kinds(a), (std::vector{WheelUsed, Paint}));
    // It has no wheel to give, and of its two engines just one goes per round.
    EXPECT_EQ(Kinds(b), (std::vector{EngineUsed}));
    EXPECT_EQ(far.Count(), 1);
    EXPECT_TRUE(box.InAnim());
    // Together with the frame above this is one short of a flight time, so the nudge is not over
    // yet.
    StepFrames(kFlightFrames - 2);
    EXPECT_EQ(a.Count(), 2) << "still nudging";
    StepFrames(2);
    EXPECT_FALSE(box.InAnim());
    StepFrames(1);
    EXPECT_EQ(Kinds(a), (std::vector{Paint})) << "the second wheel after the nudge";
    EXPECT_EQ(b.Count(), 0);
    // Time enough for the items of the second round to be nudged, thrown and returned.
    StepFrames(3 * kFlightFrames);
    EXPECT_EQ(Kinds(a), (std::vector{Paint})) << "kinds it does not list stay";
    EXPECT_EQ(Active(WheelUsed), 1) << "only the far carrier's wheel is still out";
    EXPECT_EQ(Active(EngineUsed), 0);
}

TEST_F(GarbageBoxTest, NudgedThenThrownIntoTheBox) {
    MakeBox();
    StackComponent& a = Carrier({WheelUsed}, glm::vec3(0.5f, 0, 0));
    const glm::vec3 start = a.Items()[0]->GetTransform().Position();
    // Kept by reference because the item leaves the stack in the next frame and can no longer be
    // reached through it.
    game::Stackable& item = *a.Items()[0];
    StepFrames(kFlightFrames);
    EXPECT_NEAR(glm::length(item.GetTransform().Position() - start), 0.2f, 1e-4f) << "0.2 along its forward";
    // Halfway through the throw, near the top of the arc.
    StepFrames(kFlightFrames / 2);
    EXPECT_GT(item.GetTransform().Position().y, start.y + 1.0f) << "a high arc";
    StepFrames(kFlightFrames);
    EXPECT_FALSE(item.GetObject().ActiveSelf());
}

TEST_F(GarbageBoxTest, CanInteractWhileThePlayerCarriesWhatItTakes) {
    GarbageBox& box = MakeBox();
    // Far from the box: CanInteract depends on what the player carries, not on how near the player
    // stands.
    CarryingPlayer& player = MakePlayer(glm::vec3(9, 0, 9));
    StepFrames(1);
    EXPECT_FALSE(box.CanInteract.Value());
    ASSERT_TRUE(player.Stack().Pick(Spawn(Paint)));
    StepFrames(kFlightFrames + 1);
    EXPECT_FALSE(box.CanInteract.Value());
    player.Stack().SetRequirements(std::vector{EngineUsed});
    ASSERT_TRUE(player.Stack().Pick(Spawn(EngineUsed)));
    StepFrames(kFlightFrames + 1);
    EXPECT_TRUE(box.CanInteract.Value());
}

TEST_F(GarbageBoxTest, DestroyedMidNudgeReturnsTheItems) {
    GarbageBox& box = MakeBox();
    Carrier({WheelUsed, EngineUsed}, glm::vec3(0.5f, 0, 0));
    StepFrames(1);
    ASSERT_TRUE(box.InAnim());
    // Removes the station's parent object and the box with it, so box must not be used below.
    world().Destroy(*box.GetObject().Parent());
    StepFrames(1);
    EXPECT_EQ(Active(WheelUsed), 0);
    EXPECT_EQ(Active(EngineUsed), 0);
    // Two more flight times show that no leftover step of the nudge brings a wheel back out.
    StepFrames(2 * kFlightFrames);
    EXPECT_EQ(Active(WheelUsed), 0);
}

TEST_F(GarbageBoxTest, RecyclerSwallowsItsKindsThroughItsUnstackPoint) {
    Kind(Fuel);
    engine::Object& root = Make("Recycler");
    // Kept inactive until the kinds and the point below it are in place, since the recycler
    // connects the two when it is activated.
    root.SetActive(false);
    root.GetTransform().SetPosition(glm::vec3(0, 0, 1));
    ModelStackableRecycler& recycler = root.AddComponent<ModelStackableRecycler>();
    recycler.recyclable = {Fuel, WheelUsed};
    Make("Point", &root).AddComponent<game::UnstackPoint>().radius = 2.0f;
    root.SetActive(true);
    ASSERT_NE(recycler.Point(), nullptr);
    EXPECT_EQ(recycler.Point()->Needs, (std::vector{Fuel, WheelUsed}));

    StackComponent& a = Carrier({Fuel, Fuel, Paint}, glm::vec3(0, 0, 0));
    StepFrames(2);
    // Both fuels are gone after two frames: the unstack point has no nudge to wait for between
    // items of one kind.
    EXPECT_EQ(Kinds(a), (std::vector{Paint}));
    StepFrames(kFlightFrames);
    EXPECT_EQ(Active(Fuel), 0);

    // Created after the working recycler, so the single error counted below belongs to the lone
    // one.
    engine::testing::LogCapture capture;
    engine::Object& lone = Make("Lone");
    lone.SetActive(false);
    lone.AddComponent<ModelStackableRecycler>();
    lone.SetActive(true);
    std::vector<std::string> errors = capture.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "ModelStackableRecycler on 'Lone': recyclable: no UnstackPoint on its object or "
                         "below; it takes nothing");
}

} // namespace
