/*
 * Covers the runner that advances the stacks each frame: its subscriptions to two update passes,
 * its skipping of disabled stacks, and frames that allocate nothing. The tests let items land,
 * then move a carrier or place an unstack point and look at counts, positions and allocations. The
 * allocation tests run everything once before they measure, because first use may still fill pools
 * and lists.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/LoopUtil.h"
#include "tests/common/AllocCounter.h"
#include "tests/stacking/StackingFixture.h"

namespace {

using game::LoopUtil;
using game::Stackable;
using game::StackableId;
using game::StackComponent;
using game::testing::StackingTest;
using enum StackableId;

TEST_F(StackingTest, TheRunnerTicksStacksFromTheEarlyAndLastPassesUntilItIsDestroyed) {
    EXPECT_EQ(LoopUtil::SubscriberCount(0), 1u);
    EXPECT_EQ(LoopUtil::SubscriberCount(2), 1u);
    StackComponent& stack = MakeStack(glm::vec3(0), 4);
    Carry(stack, {Fuel, Fuel});
    world().Destroy(runner->GetObject());
    StepFrames(1);
    EXPECT_EQ(LoopUtil::SubscriberCount(0), 0u);
    EXPECT_EQ(LoopUtil::SubscriberCount(2), 0u);

    // Both reasons for work are set up on purpose, a point that takes Fuel and a carrier that has
    // moved. Without them, an unchanged count and position would prove nothing about the missing
    // runner.
    MakePoint(glm::vec3(1, 0, 0), {Fuel});
    stack.GetTransform().SetPosition(glm::vec3(0.5f, 0, 0));
    const glm::vec3 before = stack.Items()[0]->GetTransform().Position();
    StepFrames(3);
    EXPECT_EQ(stack.Count(), 2) << "nothing unstacks";
    EXPECT_EQ(stack.Items()[0]->GetTransform().Position(), before) << "the column stands still";
}

TEST_F(StackingTest, ADisabledStackIsNeitherUnstackedNorMoved) {
    StackComponent& stack = MakeStack(glm::vec3(0), 4);
    Carry(stack, {Fuel});
    stack.SetEnabled(false);
    EXPECT_FALSE(StackComponent::Filter().Contains(&stack));
    MakePoint(glm::vec3(1, 0, 0), {Fuel});
    stack.GetTransform().SetPosition(glm::vec3(0.5f, 0, 0));
    const glm::vec3 before = stack.Items()[0]->GetTransform().Position();
    StepFrames(3);
    EXPECT_EQ(stack.Count(), 1);
    EXPECT_EQ(stack.Items()[0]->GetTransform().Position(), before);
    // The same point takes the item on the first frame after enabling, which shows that only the
    // disabled state held it back.
    stack.SetEnabled(true);
    StepFrames(1);
    EXPECT_EQ(stack.Count(), 0);
}

// Fifty carriers of thirty items walking in circles, half of them off screen, with unstack
// points out of their reach: a frame of the runner's passes allocates nothing.
TEST_F(StackingTest, SwayingColumnsAllocateNothingOnceRunning) {
    auto& camera = Make("Camera").AddComponent<game::testing::FakeCamera>();
    std::vector<StackComponent*> stacks;
    for (int s = 0; s < 50; ++s) {
        StackComponent& stack = MakeStack(glm::vec3(float(s) * 3.0f, 0, 0), 30);
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(stack.Pick(Spawn(Fuel)));
        stacks.push_back(&stack);
    }
    for (int p = 0; p < 10; ++p)
        MakePoint(glm::vec3(float(p) * 10.0f, 0, 50), {Fuel, Water});
    StepFrames(kFlightFrames);
    for (StackComponent* stack : stacks)
        ASSERT_EQ(stack->Count(), 30);

    uint64_t allocations = 0;
    for (int frame = 0; frame < 64; ++frame) {
        // Switching visibility every frame takes both the on-screen and the off-screen path
        // through the measured loop.
        camera.hidden = frame % 2 == 0;
        for (size_t s = 0; s < stacks.size(); ++s) {
            const float a = 0.1f * float(frame) + float(s);
            stacks[s]->GetTransform().SetPosition(glm::vec3(float(s) * 3.0f + std::cos(a), 0, std::sin(a)));
        }
        // Counting starts after the carriers have been moved, and the two passes are called
        // directly instead of stepping the world, so nothing else enters the total.
        engine::testing::ScopedAllocCount count;
        runner->Tick();
        runner->LateTick();
        allocations += count.Count();
    }
    EXPECT_EQ(allocations, 0u);
    // The top of thirty items of height 0.5 would rest at 29 * 0.5 = 14.5 above a carrier at the
    // origin. A distance above zero shows that the column is not simply in that rest position.
    EXPECT_GT(glm::distance(stacks[0]->Items()[29]->GetTransform().Position(), glm::vec3(0, 14.5f, 0)), 0.0f);
}

// A carrier at a point that takes its fuel, refilled each frame from a warm pool: handing items
// over, their leaving flights and the picks allocate nothing once everything has been used once.
TEST_F(StackingTest, HandingItemsOverAllocatesNothingOnceThePoolsAreWarm) {
    StackComponent& stack = MakeStack(glm::vec3(0), 4);
    MakePoint(glm::vec3(1, 0, 0), {Fuel});
    auto& pool = PoolOf(Fuel);
    auto frame = [&] {
        Stackable& item = pool.Spawn();
        item.Build(&pool, Fuel);
        item.Init(glm::vec3(0, 0, 1));
        // A full stack refuses the pick, and the fresh item then goes straight back, so no item is
        // lost to the pool either way.
        if (!stack.Pick(item)) item.Remove();
        world().Step();
    };
    for (int i = 0; i < 120; ++i)
        frame(); // warm: pools, tween steps, lists
    // By now the numbers of carried and flying items have levelled out, so the same idle count is
    // expected after 120 more frames.
    const size_t idle = pool.IdleCount();
    uint64_t allocations = 0;
    for (int i = 0; i < 120; ++i) {
        engine::testing::ScopedAllocCount count;
        frame();
        allocations += count.Count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(pool.IdleCount(), idle) << "as many items come back as go out";
}

} // namespace
