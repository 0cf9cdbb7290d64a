/*
 * Tests a rope built as a chain of spring-jointed bodies from a root to a kinematic tail, then the
 * quest conditions that read its state and a cloth rope stretched by scaling. Attach makes the
 * links dynamic, shows the line and lets the tail follow an anchor. Detach makes the links
 * kinematic at once, slides them back to the root and hides the line only when they arrive. The
 * tail's movement, the retraction and the loss of an anchor are handled as frames pass, so tests
 * step the world before checking them, while the attachment state can be read straight after the
 * call.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/SpringJoint.h"
#include "rope/ModelClothRope.h"
#include "rope/QuestRopeConnectedTo.h"
#include "rope/QuestRopeIsAttached.h"
#include "tests/rope/RopeFixture.h"

using namespace game;
using game::testing::RopeTest;

namespace {

// The parameter is the number of bodies to build, counting the tail.
class NodedRope : public RopeTest, public ::testing::WithParamInterface<int> {};

TEST_P(NodedRope, BuildsAmountBodiesTheLastOneTheKinematicTailAndStartsStowed) {
    const int amount = GetParam();
    ModelNodedRope& rope = MakeRope({0, 3, 0}, amount);
    ASSERT_NE(rope.Tail(), nullptr);
    // The tail is one of the bodies but is not part of Chain: an amount of 4 gives three links and
    // a tail, and 1 gives an empty chain.
    EXPECT_EQ(rope.Chain().size(), size_t(amount - 1));
    EXPECT_TRUE(rope.Tail()->IsKinematic());
    for (const auto& b : rope.Chain())
        EXPECT_TRUE(b->IsKinematic()); // stowed
    EXPECT_FALSE(rope.IsAttached());
    EXPECT_FALSE(rope.Line()->Enabled());
    // With nothing attached, the rope's own root serves as its anchor, so Anchor still refers to a
    // real transform.
    EXPECT_EQ(&rope.Anchor(), &rope.GetTransform());
    // Each link hangs on the one before, the first on the root.
    const engine::Rigidbody* previous = rope.GetComponent<engine::Rigidbody>();
    for (const auto& b : rope.Chain()) {
        EXPECT_EQ(b->GetComponent<engine::SpringJoint>()->ConnectedBody(), previous);
        previous = b.Get();
    }
    // With an amount of 1 the loop above does not run and previous is still the root's body, so
    // the tail must hang directly on the root.
    EXPECT_EQ(rope.Tail()->GetComponent<engine::SpringJoint>()->ConnectedBody(), previous);
}
INSTANTIATE_TEST_SUITE_P(Amounts, NodedRope, ::testing::Values(1, 4, 16));

TEST_F(RopeTest, AttachedTailFollowsItsAnchorAndTheLineRunsFromTailToRoot) {
    ModelNodedRope& rope = MakeRope({0, 3, 0});
    engine::Object& hand = MakePoint("Hand", {2, 1, 0});
    rope.Attach(hand.GetTransform());
    EXPECT_TRUE(rope.IsAttached());
    EXPECT_TRUE(rope.IsAttachedTo(hand.GetTransform()));
    EXPECT_TRUE(rope.Line()->Enabled());
    for (const auto& b : rope.Chain())
        EXPECT_FALSE(b->IsKinematic());
    StepFrames(2);
    hand.GetTransform().SetPosition({4, 1, 1});
    StepFrames(1);
    // Exact equality works because the tail is placed on its anchor rather than pulled there by
    // the springs.
    EXPECT_EQ(rope.Tail()->GetTransform().Position(), glm::vec3(4, 1, 1));
    const engine::LineRenderer& line = *rope.Line();
    ASSERT_EQ(line.PositionCount(), ModelNodedRope::kLinePoints);
    // Point 0 lies at the tail and the last point at the root; swapping the ends would break this
    // check and the next.
    EXPECT_NEAR(glm::length(line.GetPosition(0) - glm::vec3(4, 1, 1)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(line.GetPosition(ModelNodedRope::kLinePoints - 1) - glm::vec3(0, 3, 0)), 0.0f,
                1e-4f);
}

TEST_F(RopeTest, DetachRetractsIntoTheRootOverATenthsOfASecondAndThenStows) {
    ModelNodedRope& rope = MakeRope({0, 3, 0});
    engine::Object& hand = MakePoint("Hand", {3, 1, 0});
    rope.Attach(hand.GetTransform());
    // Lets the links swing out first, so the retraction has a real distance to cover.
    StepSeconds(2);
    rope.Detach();
    EXPECT_FALSE(rope.IsAttached());
    EXPECT_EQ(&rope.Anchor(), &rope.GetTransform());
    EXPECT_TRUE(rope.Line()->Enabled()); // still drawn while it slides in
    for (const auto& b : rope.Chain())
        EXPECT_TRUE(b->IsKinematic());
    // Longer than the retraction takes, so by now the rope must be stowed and its line hidden.
    StepSeconds(0.4);
    EXPECT_FALSE(rope.Line()->Enabled());
    EXPECT_FALSE(rope.IsRetracting());
    for (const auto& b : rope.Chain())
        EXPECT_NEAR(glm::length(b->GetTransform().Position() - glm::vec3(0, 3, 0)), 0.0f, 1e-4f);
    EXPECT_EQ(rope.Tail()->GetTransform().Position(), glm::vec3(0, 3, 0));
}

// Stowing at the end of a retraction the rope had been attached again during would leave a
// carrier holding a hidden rope whose chain is still dynamic: the new attachment wins.
TEST_F(RopeTest, AttachingDuringTheRetractionKeepsTheRopeOut) {
    ModelNodedRope& rope = MakeRope({0, 3, 0});
    engine::Object& hand = MakePoint("Hand", {3, 1, 0});
    rope.Attach(hand.GetTransform());
    StepSeconds(1);
    rope.Detach();
    // Short enough to land in the middle of the slide, before the rope stows itself.
    StepSeconds(0.1);
    rope.Attach(hand.GetTransform());
    // Runs past the moment the interrupted retraction would have ended, so a leftover stow would
    // show up in the checks below.
    StepSeconds(0.5);
    EXPECT_TRUE(rope.IsAttachedTo(hand.GetTransform()));
    EXPECT_TRUE(rope.IsAttached());
    EXPECT_TRUE(rope.Line()->Enabled());
    for (const auto& b : rope.Chain())
        EXPECT_FALSE(b->IsKinematic());
}

TEST_F(RopeTest, RopeDestroyedWhileRetractingTakesItsLinksAndLeavesNothingRunning) {
    ModelNodedRope& rope = MakeRope({0, 3, 0});
    engine::Object& hand = MakePoint("Hand", {3, 1, 0});
    rope.Attach(hand.GetTransform());
    StepSeconds(1);
    // Taken before the destruction because a Ref can still be asked IsAlive afterwards, whereas a
    // plain pointer would dangle.
    engine::Ref<engine::Rigidbody> tail(rope.Tail());
    engine::Ref<engine::Rigidbody> link(rope.Chain().front().Get());
    rope.Detach();
    StepFrames(3);
    world().Destroy(rope.GetObject());
    // Steps beyond the normal end of the slide, so anything still driving the destroyed links
    // would get its chance to run.
    StepSeconds(0.5);
    EXPECT_FALSE(tail.IsAlive());
    EXPECT_FALSE(link.IsAlive());
}

TEST_F(RopeTest, AnchorThatGoesAwayRetractsTheRope) {
    ModelNodedRope& rope = MakeRope({0, 3, 0});
    engine::Object& hook = MakePoint("Hook", {3, 1, 0});
    rope.Attach(hook.GetTransform());
    StepSeconds(1);
    world().Destroy(hook);
    // One frame is enough for the rope to notice that its anchor is gone; it then retracts as
    // after Detach.
    StepFrames(1);
    EXPECT_FALSE(rope.IsAttached());
    EXPECT_EQ(&rope.Anchor(), &rope.GetTransform());
    StepSeconds(0.5);
    EXPECT_FALSE(rope.Line()->Enabled());
}

// The carrier walks a circle of 4 m round the rope's root, low over the floor, for a minute;
// the rope stays whole and above the floor at the game's frame rate and at 30 fps.
class RopeFrameRate : public RopeTest, public ::testing::WithParamInterface<int> {};

TEST_P(RopeFrameRate, CarriedRopeStaysStableAndAboveTheFloor) {
    // Makes each frame 1/60 or 1/30 of a second, so the rope is also tested with the coarser step.
    clock().SetStep(1.0 / GetParam());
    const glm::vec3 root(0, 2, 0);
    ModelNodedRope& rope = MakeRope(root);
    engine::Object& hand = MakePoint("Hand", {4, 0.3f, 0});
    rope.Attach(hand.GetTransform());
    float t = 0;
    // Sixty seconds whatever the rate: 3600 frames at 60 fps, 1800 at 30. At 0.375 radians a
    // second the carrier turns 22.5 radians, a little over three and a half circles.
    for (int frame = 0; frame < 60 * GetParam(); ++frame) {
        t += 1.0f / float(GetParam());
        // 1.5 m/s, faster than anyone walks with a rope.
        hand.GetTransform().SetPosition({4 * std::cos(t * 0.375f), 0.3f, 4 * std::sin(t * 0.375f)});
        StepFrames(1);
        // Checked after each frame and fatal, so the message names the first frame on which the
        // rope went wrong.
        ASSERT_TRUE(Sound(rope, root, 6.0f)) << "frame " << frame;
    }
    // The link next to the tail keeps up with it.
    EXPECT_LT(glm::length(rope.Chain().back()->GetTransform().Position() - hand.GetTransform().Position()),
              1.0f);
}
INSTANTIATE_TEST_SUITE_P(Fps, RopeFrameRate, ::testing::Values(60, 30));

// Out to a fixed hook for ten minutes of game time: the tail never leaves its anchor, the link
// behind it stays close, and nothing drifts or blows up.
TEST_F(RopeTest, HangingRopeKeepsItsTailAtItsAnchorForTenMinutes) {
    const glm::vec3 root(0, 2, 0);
    ModelNodedRope& rope = MakeRope(root);
    engine::Object& hook = MakePoint("Hook", {3, 0.5f, 1});
    rope.Attach(hook.GetTransform());
    for (int second = 0; second < 600; ++second) {
        StepSeconds(1);
        const glm::vec3 anchor = hook.GetTransform().Position();
        // The tail sits on its anchor and gets almost no tolerance, while the link behind it hangs
        // on springs and may be up to half a unit away.
        ASSERT_LT(glm::length(rope.Tail()->GetTransform().Position() - anchor), 1e-4f) << second << " s";
        ASSERT_LT(glm::length(rope.Chain().back()->GetTransform().Position() - anchor), 0.5f)
            << second << " s";
        ASSERT_TRUE(Sound(rope, root, 5.0f)) << second << " s";
    }
}

TEST_F(RopeTest, QuestsWatchWhereTheRopeIs) {
    ModelNodedRope& rope = MakeRope({0, 3, 0});
    engine::Object& hook = MakePoint("Hook", {3, 1, 0});
    engine::Object& other = MakePoint("Other", {-3, 1, 0});
    auto& attached = Make("Attached").AddComponent<QuestRopeIsAttached>();
    attached.rope = engine::Ref<ModelNodedRope>(&rope);
    auto& stowed = Make("Stowed").AddComponent<QuestRopeIsAttached>();
    stowed.rope = engine::Ref<ModelNodedRope>(&rope);
    // Inverted, so this quest is done while the rope is not attached, the opposite of the one
    // above.
    stowed.invert = true;
    auto& connected = Make("Connected").AddComponent<QuestRopeConnectedTo>();
    connected.rope = engine::Ref<ModelNodedRope>(&rope);
    connected.anchor = engine::Ref<engine::Object>(&hook);

    // No frame is stepped between the Attach calls and these checks: Done has to reflect the
    // rope's current state when asked.
    EXPECT_FALSE(attached.Done());
    EXPECT_TRUE(stowed.Done());
    EXPECT_FALSE(connected.Done());
    // Any anchor satisfies the attached quest, but the connected one waits for its own hook.
    rope.Attach(other.GetTransform());
    EXPECT_TRUE(attached.Done());
    EXPECT_FALSE(stowed.Done());
    EXPECT_FALSE(connected.Done());
    // Attaching again without a Detach simply moves the rope to the new anchor.
    rope.Attach(hook.GetTransform());
    EXPECT_TRUE(connected.Done());
    world().Destroy(rope.GetObject());
    StepFrames(1);
    EXPECT_FALSE(attached.Done()); // no rope: never done
    EXPECT_FALSE(connected.Done());
}

TEST_F(RopeTest, ClothRopeStretchesFromItsAnchorToItself) {
    engine::Object& hose = MakePoint("Hose", {0, 1, 6});
    auto& cloth = hose.AddComponent<ModelClothRope>();
    engine::Object& anchor = MakePoint("Anchor", {0, 1, 1});
    cloth.anchor = engine::Ref<engine::Object>(&anchor);
    StepFrames(1);
    // The z scale is the distance divided by 10: from (0, 1, 1) to (0, 1, 6) is 5 units, giving
    // 0.5. Forward points from the anchor towards the hose, here along +z.
    EXPECT_NEAR(hose.GetTransform().LocalScale().z, 0.5f, 1e-5f);
    EXPECT_NEAR(glm::length(hose.GetTransform().Forward() - glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
    // Now 10 units away along x, so the scale becomes 1 and forward, still pointing away from the
    // anchor, turns to -x.
    anchor.GetTransform().SetPosition({10, 1, 6});
    StepFrames(1);
    EXPECT_NEAR(hose.GetTransform().LocalScale().z, 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(hose.GetTransform().Forward() - glm::vec3(-1, 0, 0)), 0.0f, 1e-5f);
}

} // namespace
