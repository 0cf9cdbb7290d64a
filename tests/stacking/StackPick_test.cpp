/*
 * Covers Pick from the decision to the landing. A pick is refused when the item is not ready, its
 * kind does not fit, or weight or slots run out; a refusal changes nothing. An accepted item
 * reserves its weight at once, flies for 0.3 s and joins the list only when it lands. The tests
 * therefore check the stack both right after Pick and again after kFlightFrames, and the last one
 * destroys the carrier in between.
 */
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Helper.h"
#include "tests/stacking/StackingFixture.h"
#include "tween/EZCurve.h"

namespace {

using game::Stackable;
using game::StackableId;
using game::StackComponent;
using game::testing::StackingTest;

struct PickCase {
    const char* name;
    int capacity;
    std::vector<StackableId> carried; // landed before the pick
    StackableId kind;
    int weight = 1;
    bool ready = true;
    // No value leaves the requirements unset, so they rule out no kind. That differs from an empty
    // list, which would refuse them all.
    std::optional<std::vector<StackableId>> allowed = std::nullopt;
    bool accepted = true;
};

class PickRules : public StackingTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickRules, AcceptOrRefuseWithoutChangingAnything) {
    const PickCase& c = GetParam();
    StackComponent& stack = MakeStack(glm::vec3(0), c.capacity);
    if (c.allowed) stack.SetRequirements(*c.allowed);
    // Each item lands before the next is picked, because the kind rule compares with landed items.
    for (StackableId id : c.carried) {
        ASSERT_TRUE(stack.Pick(Spawn(id)));
        StepFrames(kFlightFrames);
    }
    ASSERT_EQ(stack.Count(), int(c.carried.size()));
    Stackable& item = Spawn(c.kind);
    // Weight and readiness are overwritten on the item itself, so a row can vary them without
    // registering another kind.
    item.Weight = c.weight;
    item.Ready = c.ready;
    const int weightBefore = stack.CalculateWeight();
    const glm::vec3 lying = item.GetTransform().Position();

    EXPECT_EQ(stack.Pick(item), c.accepted);
    if (c.accepted) {
        // A picked item stops being ready, and a stack refuses an item that is not ready, so a
        // second stack cannot take it in mid-flight.
        EXPECT_FALSE(item.Ready);
        EXPECT_EQ(stack.CalculateWeight(), weightBefore + c.weight) << "in flight counts";
        StepFrames(kFlightFrames);
        EXPECT_EQ(stack.Count(), int(c.carried.size()) + 1);
    } else {
        EXPECT_EQ(item.Ready, c.ready);
        EXPECT_EQ(stack.CalculateWeight(), weightBefore);
        // Frames are stepped after a refusal as well, so a flight started by mistake would show in
        // the count or the position.
        StepFrames(kFlightFrames);
        EXPECT_EQ(stack.Count(), int(c.carried.size()));
        EXPECT_EQ(item.GetTransform().Position(), lying) << "a refused item stays where it lies";
    }
}

using enum StackableId;
// Capacity is measured in weight, not in items. With room for 4, one Fuel and an item of weight 3
// make 1 + 3 = 4 and fit, while two Fuel make 2 + 3 = 5 and do not. The rows for a kind that is
// not accepted and for an item that is not ready use an empty stack, so only the rule under test
// can refuse.
INSTANTIATE_TEST_SUITE_P(
    Stack, PickRules,
    ::testing::Values(PickCase{"EmptyStackTakesAnyKind", 4, {}, Water},
                      PickCase{"SameKindWhileItFits", 4, {Fuel, Fuel, Fuel}, Fuel},
                      PickCase{"OtherKindRefused", 4, {Fuel}, Water, 1, true, std::nullopt, false},
                      PickCase{
                          "FullByWeight", 4, {Fuel, Fuel, Fuel, Fuel}, Fuel, 1, true, std::nullopt, false},
                      PickCase{"HeavyItemExactlyFills", 4, {Fuel}, Fuel, 3},
                      PickCase{"HeavyItemOverflows", 4, {Fuel, Fuel}, Fuel, 3, true, std::nullopt, false},
                      PickCase{"KindNotAccepted", 4, {}, Water, 1, true, std::vector{Fuel}, false},
                      PickCase{"AcceptedKind", 4, {}, Fuel, 1, true, std::vector{Paint, Fuel}},
                      PickCase{"NotReady", 4, {}, Fuel, 1, false, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StackingTest, ItemsInFlightTakeCapacityButAreNotCounted) {
    StackComponent& stack = MakeStack(glm::vec3(0), 4);
    ASSERT_TRUE(stack.Pick(Spawn(StackableId::Fuel)));
    ASSERT_TRUE(stack.Pick(Spawn(StackableId::Fuel)));
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_EQ(stack.CalculateWeight(), 2);
    // Two flights already take 2 of 4, so another 3 would make 5 and fail, while another 2 fills
    // the stack exactly.
    EXPECT_FALSE(stack.HaveSpace(3));
    EXPECT_TRUE(stack.HaveSpace(2));
    StepFrames(kFlightFrames);
    EXPECT_EQ(stack.Count(), 2);
    EXPECT_EQ(stack.CalculateWeight(), 2) << "the weight moved from in flight to carried";
    EXPECT_TRUE(stack.HaveSpace(2));
}

TEST_F(StackingTest, TwoKindsPickedInTheSameFrameIntoAnEmptyStackAreBothAccepted) {
    StackComponent& stack = MakeStack();
    // The kind rule looks at landed items only. Nothing has landed yet when the second pick is
    // made, so Water passes and the stack ends up mixed.
    EXPECT_TRUE(stack.Pick(Spawn(StackableId::Fuel)));
    EXPECT_TRUE(stack.Pick(Spawn(StackableId::Water)));
    StepFrames(kFlightFrames);
    EXPECT_EQ(Kinds(stack), (std::vector{StackableId::Fuel, StackableId::Water}));
    EXPECT_FALSE(stack.Pick(Spawn(StackableId::Paint))) << "now the carried kinds decide";
}

// The 0.3 s flight: a quadratic ease along an arc 2 high onto the top as it was when the flight
// started, growing from nothing with an overshoot; then the item joins the list.
TEST_F(StackingTest, PickFlightTakesThreeTenthsOfASecondAlongAnArcOntoTheTop) {
    game::testing::FakeVibration vibration;
    game::Locator::Single<game::IVibration>().Attach(&vibration);
    StackComponent& stack = MakeStack(glm::vec3(0), 4);
    const glm::quat facing = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    stack.GetTransform().SetRotation(facing);
    stack.vibrate = true;
    Carry(stack, {StackableId::Fuel});
    game::testing::UpdateLog log;
    log.Watch(stack);
    // The first item has landed with vibration switched on, so the counter is cleared to count
    // only the flight under test.
    vibration.light = 0;

    Stackable& item = Spawn(StackableId::Fuel, glm::vec3(4, 0, 2));
    const glm::vec3 from = item.GetTransform().Position();
    // The target is read before Pick because the flight keeps the top it saw at its start. The
    // value is 0.5 for the carried item plus 0.5 for this item's own height.
    const glm::vec3 top = stack.TopPoint(item.height);
    EXPECT_EQ(top, glm::vec3(0, 1.0f, 0)) << "one item height above the carried one";
    ASSERT_TRUE(stack.Pick(item));

    StepFrames(9); // p = 0.5
    // Nine of 18 frames give p = 0.5. The position uses the eased value 0.5 * 0.5 = 0.25, while
    // the scale curve takes p itself, so the two run at different rates.
    const glm::vec3 mid = game::Helper::LerpParabolic(from, top, 0.25f, 2.0f);
    EXPECT_NEAR(item.GetTransform().Position().x, mid.x, 1e-3f);
    EXPECT_NEAR(item.GetTransform().Position().y, mid.y, 1e-3f);
    EXPECT_NEAR(item.GetTransform().LocalScale().x, game::EZCurve::BackOut(0.5f), 1e-3f);
    EXPECT_GT(item.GetTransform().LocalScale().x, 1.0f) << "overshoots on the way";

    StepFrames(8);
    EXPECT_EQ(stack.Count(), 1) << "still flying after 17 frames (0.283 s)";
    EXPECT_TRUE(log.raises.empty());
    // This makes 19 frames, one more than the 18 in 0.3 s, so rounding in the summed steps cannot
    // keep the item from landing.
    StepFrames(2);
    EXPECT_EQ(stack.Count(), 2);
    EXPECT_EQ(stack.CalculateWeight(), 2);
    ASSERT_EQ(log.raises.size(), 1u);
    EXPECT_EQ(log.raises[0], (std::vector{StackableId::Fuel, StackableId::Fuel}));
    EXPECT_EQ(vibration.light, 1);
    EXPECT_EQ(item.GetTransform().LocalScale(), glm::vec3(1.0f));
    EXPECT_NEAR(std::abs(glm::dot(item.GetTransform().Rotation(), facing)), 1.0f, 1e-5f)
        << "turned to the carrier";
    EXPECT_EQ(stack.SlotPosition(1), top) << "the slot starts where the item landed";
}

TEST_F(StackingTest, AnItemLandsWhereTheTopWasThenTheColumnPullsItOntoTheMovedCarrier) {
    StackComponent& stack = MakeStack(glm::vec3(0), 4);
    Stackable& item = Spawn(StackableId::Fuel, glm::vec3(3, 0, 0));
    ASSERT_TRUE(stack.Pick(item));
    stack.GetTransform().SetPosition(glm::vec3(0, 0, 2)); // the carrier walks on
    StepFrames(kFlightFrames);
    ASSERT_EQ(stack.Count(), 1);
    // On an empty stack the top is one item height above the carrier, here 0.5. The bottom slot's
    // resting place is the carrier's own position, so the column later draws the item down as well
    // as along z.
    EXPECT_EQ(stack.SlotPosition(0), glm::vec3(0, 0.5f, 0));
    EXPECT_EQ(item.GetTransform().Position(), glm::vec3(0, 0.5f, 0));
    StepFrames(1);
    const glm::vec3 p = item.GetTransform().Position();
    EXPECT_GT(p.z, 0.1f);
    EXPECT_LT(p.z, 2.0f) << "follows, not jumps";
    StepFrames(300);
    EXPECT_NEAR(glm::distance(item.GetTransform().Position(), glm::vec3(0, 0, 2)), 0.0f, 1e-4f);
}

TEST_F(StackingTest, ThreeHundredSlotsAtMostEvenWhenCapacityAllowsMore) {
    // Weightless items and a capacity of 1000 keep the weight rule out of play, so only the slot
    // limit can refuse.
    Kind(StackableId::Foam, 0.1f, 0);
    StackComponent& stack = MakeStack(glm::vec3(0), 1000);
    for (int i = 0; i < StackComponent::kSlots; ++i)
        ASSERT_TRUE(stack.Pick(Spawn(StackableId::Foam))) << i;
    EXPECT_FALSE(stack.Pick(Spawn(StackableId::Foam))) << "slots promised to flights count";
    StepFrames(kFlightFrames);
    EXPECT_EQ(stack.Count(), StackComponent::kSlots);
    EXPECT_FALSE(stack.Pick(Spawn(StackableId::Foam)));
    StepFrames(600);
    const Stackable& top = *stack.Items().back();
    // The bottom item rests at 0, so with 300 slots the top one sits at 299 * 0.1 = 29.9. The
    // tolerance is wider than for short columns because high slots settle slowly.
    EXPECT_NEAR(top.GetTransform().Position().y, 0.1f * (StackComponent::kSlots - 1), 1e-2f);
    Stackable* taken = nullptr;
    ASSERT_TRUE(stack.TryPeek(StackableId::Foam, taken));
    EXPECT_TRUE(stack.Pick(Spawn(StackableId::Foam))) << "a freed slot takes an item again";
}

TEST_F(StackingTest, AFlightWhoseCarrierWasDestroyedReturnsItsItemToItsPool) {
    StackComponent& stack = MakeStack();
    Stackable& item = Spawn(StackableId::Fuel);
    ASSERT_TRUE(stack.Pick(item));
    // Read after the item has left the pool, so the one extra idle item at the end must be this
    // one.
    const size_t idle = PoolOf(StackableId::Fuel).IdleCount();
    world().Destroy(stack.GetObject());
    // The flight is stepped for its whole length without a carrier; its item has to end up in the
    // pool, since there is no list left to join.
    StepFrames(kFlightFrames);
    EXPECT_FALSE(item.GetObject().ActiveSelf());
    EXPECT_EQ(PoolOf(StackableId::Fuel).IdleCount(), idle + 1);
}

} // namespace
