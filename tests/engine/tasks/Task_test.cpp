/*
 * Spawns small coroutines into the fixture's World, steps frames and checks when they resume,
 * finish, fail or are dropped. The coroutines report through pointers to the test's locals, so
 * those locals must live for as long as the task can still be resumed. A task count of 0 at the
 * end shows that the scheduler has let go of the finished ones.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/tasks/Task.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::Clock;
using engine::Delay;
using engine::NextFrame;
using engine::Task;

class TaskTest : public engine::testing::TestWorld {
protected:
    engine::testing::LogCapture log;
};

// The counter rises after the wait, so it holds the number of frames waited through, not the
// number of waits begun.
Task<> CountFrames(int* counter, int frames) {
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame();
        ++*counter;
    }
}

Task<> Wait(double ms, Clock clock, bool* done) {
    co_await Delay(ms, clock);
    *done = true;
}

Task<int> Answer(int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    co_return 42;
}

Task<> AwaitAnswer(int* out) { *out = co_await Answer(2); }

// Throws after its waits. Spawned directly, the exception has no awaiting task to go to and ends
// up in the log; awaited, as in CatchChild, it comes out of the co_await there.
Task<> Fail(int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    throw std::runtime_error("broken step");
}

Task<> CatchChild(bool* caught) {
    try {
        co_await Fail(1);
    } catch (const std::runtime_error&) {
        *caught = true;
    }
}

// Play starts and ends tasks every few frames (payments, flights, delays): once the scheduler has
// seen as many at a time, neither their frames nor their bookkeeping reach the heap.
TEST_F(TaskTest, StartingWaitingAndFinishingTasksOnAWarmSchedulerAllocatesNothing) {
    int n = 0;
    bool done = false;
    // Four frames are enough for all three tasks to end, so rounds do not pile up and each one
    // needs the same room as the last.
    const auto round = [&] {
        engine::Spawn(CountFrames(&n, 2));
        engine::Spawn(AwaitAnswer(&n));
        engine::Spawn(Wait(20, Clock::Scaled, &done));
        StepFrames(4);
    };
    // The warm-up rounds may allocate; they bring the scheduler to the size that the counted
    // rounds reuse.
    for (int i = 0; i < 3; ++i)
        round();
    const uint64_t allocations = engine::testing::AllocationsIn([&] {
        for (int i = 0; i < 20; ++i)
            round();
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(world().Tasks().Count(), 0u);
    EXPECT_TRUE(done);
}

TEST_F(TaskTest, RunsUntilTheFirstWaitThenOnePerFrame) {
    int n = 0;
    engine::Spawn(CountFrames(&n, 3));
    EXPECT_EQ(n, 0);
    world().Step();
    EXPECT_EQ(n, 1);
    StepFrames(5);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(world().Tasks().Count(), 0u);
}

TEST_F(TaskTest, ScaledDelaysPauseWithTheGameAndUnscaledOnesDoNot) {
    bool scaled = false, unscaled = false;
    world().GetTime().SetTimeScale(0);
    engine::Spawn(Wait(100, Clock::Scaled, &scaled));
    engine::Spawn(Wait(100, Clock::Unscaled, &unscaled));
    // 0.05 s is short of the 100 ms delay and the next 0.1 s takes it past. With the time scale at
    // 0 the scaled delay has gained nothing by then, and it runs out only after the scale returns
    // to 1.
    StepSeconds(0.05);
    EXPECT_FALSE(unscaled);
    StepSeconds(0.1);
    EXPECT_TRUE(unscaled);
    EXPECT_FALSE(scaled);
    world().GetTime().SetTimeScale(1);
    StepSeconds(0.2);
    EXPECT_TRUE(scaled);
}

TEST_F(TaskTest, AwaitingAnotherTaskGivesItsResult) {
    int out = 0;
    engine::Spawn(AwaitAnswer(&out));
    StepFrames(1);
    EXPECT_EQ(out, 0);
    StepFrames(2);
    EXPECT_EQ(out, 42);
}

TEST_F(TaskTest, WaitUntilChecksOncePerFrame) {
    int value = 0;
    bool done = false;
    // The pointers are passed as arguments, not captured: a coroutine keeps copies of its
    // parameters, while captures stay in the lambda object.
    auto waiter = [](int* v, bool* d) -> Task<> {
        co_await engine::WaitUntil([v] { return *v >= 3; });
        *d = true;
    };
    engine::Spawn(waiter(&value, &done));
    // The three steps see the values 0, 1 and 2, as the increment follows the check; only the
    // fourth step sees 3.
    for (int i = 0; i < 3; ++i) {
        world().Step();
        EXPECT_FALSE(done);
        ++value;
    }
    world().Step();
    EXPECT_TRUE(done);
}

TEST_F(TaskTest, AnExceptionEndsOnlyItsOwnTaskAndIsLoggedOnce) {
    int n = 0;
    bool caught = false;
    engine::Spawn(Fail(1));
    engine::Spawn(CountFrames(&n, 3));
    engine::Spawn(CatchChild(&caught));
    StepFrames(4);
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(caught);
    // Two tasks threw but one line is logged: the exception caught by CatchChild never reaches the
    // scheduler.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("broken step"), std::string::npos);
    EXPECT_EQ(world().Tasks().Count(), 0u);
}

TEST_F(TaskTest, ATaskOfADestroyedOwnerIsDroppedAndCancelStopsOne) {
    int owned = 0, cancelled = 0;
    engine::Object& owner = Make("owner");
    engine::Spawn(CountFrames(&owned, 10), &owner);
    auto id = engine::Spawn(CountFrames(&cancelled, 10));
    StepFrames(2);
    world().Destroy(owner);
    world().FlushDestroyed();
    world().Tasks().Cancel(id);
    StepFrames(5);
    // Both had counted two of their ten frames when they were stopped, and five more frames add
    // nothing.
    EXPECT_EQ(owned, 2);
    EXPECT_EQ(cancelled, 2);
    EXPECT_FALSE(world().Tasks().IsRunning(id));
    EXPECT_EQ(world().Tasks().Count(), 0u);
}

TEST_F(TaskTest, ManyImmediateCompletionsDoNotOverflowTheStack) {
    auto immediate = []() -> Task<int> { co_return 1; };
    auto loop = [](decltype(immediate) f, int* sum) -> Task<> {
        for (int i = 0; i < 100000; ++i) {
            *sum += co_await f();
            if (i % 1000 == 0) co_await NextFrame(); // yield now and then: no tail calls at -O0
        }
    };
    int sum = 0;
    engine::Spawn(loop(immediate, &sum));
    // The loop yields at i = 0, 1000 and so on up to 99000, which is 100 waits, so 200 frames
    // leave room to finish.
    StepFrames(200);
    EXPECT_EQ(sum, 100000);
}

TEST_F(TaskTest, PendingTasksAreFreedWithTheWorld) {
    int n = 0;
    engine::Spawn(CountFrames(&n, 1000));
    world().Step();
    // The fixture's World teardown destroys the frame; ASan reports a leak or use-after-free otherwise.
    SUCCEED();
}

} // namespace
