/*
 * Drives EZ tweens through a World with a virtual clock and compares the exact sequence of
 * callbacks with expected text. Recorder makes the callbacks and writes a line with the frame
 * number for each call, so order, frame and eased time are checked together. A table covers the
 * timing rules; single tests cover starting, forwarding, looping, failing callbacks and the hook
 * that ticks the tweens. A tween built between frames is timed from the frame just finished, so
 * its first tick already sees a full step of 0.25 s.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/common/LogCapture.h"
#include "tween/EZ.h"

using game::EZ;
using game::EZAction;
using game::EZData;

namespace {

// Writes down every callback as "<frame>:<name> <Linear> <Time>".
struct Recorder {
    std::vector<std::string> lines;

    void Add(const char* name, const EZData& d) {
        char line[96];
        // Four significant digits hide float noise: 0.25 s of a 0.3 s tween is written as 0.8333.
        std::snprintf(line, sizeof line, "%llu:%s %.4g %.4g",
                      static_cast<unsigned long long>(engine::Time::Get().FrameCount()), name, d.Linear,
                      d.Time);
        lines.emplace_back(line);
    }
    EZAction Note(const char* name) {
        // The action keeps the recorder's address and the bare name pointer, so both must outlive
        // the tween. String literals do.
        return [this, name](EZData d) { Add(name, d); };
    }
    EZAction NoteAndClear(const char* name) {
        return [this, name](EZData d) {
            Add(name, d);
            // Clears the tween from within its own callback, while the step that called it is
            // still running.
            d.Queue.Clear();
        };
    }
    EZAction NoteAndAppend(const char* name, const char* appended) {
        return [this, name, appended](EZData d) {
            Add(name, d);
            // Adds a step to the tween while that tween is being ticked.
            d.Queue.Call(Note(appended));
        };
    }
};

class TweenTest : public ::testing::Test {
protected:
    // A quarter of a second per frame keeps every time exact.
    static constexpr double kStep = 0.25;

    engine::World world{std::make_unique<engine::VirtualClock>(kStep)};
    Recorder rec;

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step();
    }
};

// --- Timings, one case per row: the tween is built before the first frame (t = 0). ------------

struct TimingCase {
    const char* name;
    // Receives an EZ already spawned and appends the steps under test to it.
    void (*build)(EZ&, Recorder&);
    int frames;
    std::vector<std::string> expected;
    float timeScale = 1.0f;
};

void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

class TweenTiming : public TweenTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TweenTiming, CallsAsExpected) {
    const TimingCase& c = GetParam();
    // Set before the tween is built, so the whole run uses the row's scale. The rows with scale 0
    // expect normal progress.
    world.GetTime().SetTimeScale(c.timeScale);
    EZ ez = EZ::Spawn();
    c.build(ez, rec);
    Frames(c.frames);
    EXPECT_EQ(rec.lines, c.expected);
}

// An entry "2:f 0.5 0.5" means frame 2, callback f, Linear 0.5, Time 0.5; a Call shows as "1 0".
// Time left over from a step passes to the next one: after a 0.1 s tween, a 0.25 s tick leaves
// 0.15 s for its successor, and after two of them 0.05 s. In the loop row, frame 2 finishes f,
// runs g and starts f again at 0, while a, placed before the marker, is not repeated.
const TimingCase kTimings[] = {
    {"TweenRisesBelowOneThenEndsAtOne",
     [](EZ& ez, Recorder& r) { ez.Tween(1, r.Note("f")); },
     6,
     {"1:f 0.25 0.25", "2:f 0.5 0.5", "3:f 0.75 0.75", "4:f 1 1"}},
    {"TimeScaleZeroDoesNotStopTweens",
     [](EZ& ez, Recorder& r) { ez.Tween(1, r.Note("f")); },
     6,
     {"1:f 0.25 0.25", "2:f 0.5 0.5", "3:f 0.75 0.75", "4:f 1 1"},
     0.0f},
    {"TweenWithoutDurationLastsThreeTenths",
     [](EZ& ez, Recorder& r) { ez.Tween(r.Note("f")); },
     3,
     {"1:f 0.8333 0.25", "2:f 1 0.3"}},
    {"CallsRunOnceInTheFirstTickInOrder",
     [](EZ& ez, Recorder& r) { ez.Call(r.Note("a")).Call(r.Note("b")); },
     3,
     {"1:a 1 0", "1:b 1 0"}},
    {"DelayCountsRealTimeWhilePaused",
     [](EZ& ez, Recorder& r) { ez.Delay(0.5f).Call(r.Note("c")); },
     4,
     {"2:c 1 0"},
     0.0f},
    {"OvershootCarriesIntoNextStep",
     [](EZ& ez, Recorder& r) { ez.Tween(0.1f, r.Note("a")).Tween(1, r.Note("b")); },
     6,
     {"1:a 1 0.1", "1:b 0.15 0.15", "2:b 0.4 0.4", "3:b 0.65 0.65", "4:b 0.9 0.9", "5:b 1 1"}},
    {"SeveralStepsFinishInOneTickInOrder",
     [](EZ& ez, Recorder& r) { ez.Tween(0.1f, r.Note("a")).Tween(0.1f, r.Note("b")).Tween(1, r.Note("c")); },
     1,
     {"1:a 1 0.1", "1:b 1 0.1", "1:c 0.05 0.05"}},
    {"LoopRepeatsTheMarkerAndLaterStepsOnly",
     [](EZ& ez, Recorder& r) { ez.Call(r.Note("a")).Loop().Tween(0.5f, r.Note("f")).Call(r.Note("g")); },
     5,
     {"1:a 1 0", "1:f 0.5 0.25", "2:f 1 0.5", "2:g 1 0", "2:f 0 0", "3:f 0.5 0.25", "4:f 1 0.5", "4:g 1 0",
      "4:f 0 0", "5:f 0.5 0.25"}},
    {"ClearInsideCallbackStopsAtOnce",
     [](EZ& ez, Recorder& r) {
         // The clear drops b and the tween c behind it, so neither shows in the expected lines.
         ez.Call(r.Note("a")).Call(r.NoteAndClear("clear")).Call(r.Note("b")).Tween(1, r.Note("c"));
     },
     3,
     {"1:a 1 0", "1:clear 1 0"}},
    {"CallbackMayAppendToItsOwnTween",
     [](EZ& ez, Recorder& r) { ez.Call(r.NoteAndAppend("append", "b")); },
     2,
     {"1:append 1 0", "1:b 1 0"}},
    {"WaitHoldsUntilTrueThenTimesFromThatFrame",
     [](EZ& ez, Recorder& r) {
         // The condition first holds in frame 3, and the steps behind it follow in frame 4. There
         // f already stands at 0.25, which means it is timed from frame 3.
         ez.Wait([] { return engine::Time::Get().FrameCount() >= 3; })
             .Call(r.Note("x"))
             .Tween(1, r.Note("f"));
     },
     5,
     {"4:x 1 0", "4:f 0.25 0.25", "5:f 0.5 0.5"}},
};

INSTANTIATE_TEST_SUITE_P(EZ, TweenTiming, ::testing::ValuesIn(kTimings),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Starting, finishing and stopping --------------------------------------------------------

TEST_F(TweenTest, StartedDuringUpdateGetsItsFirstTickThatFrame) {
    EZ ez;
    world.AddHook(engine::Phase::Update, "Starter", [&] {
        // Started inside frame 2, the tween has no elapsed time at that frame's tick, hence the
        // first entry "2:f 0 0".
        if (engine::Time::Get().FrameCount() == 2) ez = EZ::Spawn().Tween(1, rec.Note("f"));
    });
    Frames(3);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"2:f 0 0", "3:f 0.25 0.25"}));
}

TEST_F(TweenTest, IdleTweenRestartsTimedFromTheAppend) {
    EZ ez = EZ::Spawn().Tween(0.5f, rec.Note("f"));
    // The tween ends in frame 2 and then idles for two frames.
    Frames(4);
    EXPECT_FALSE(ez.IsRunning());
    // Appended after frame 4, g shows 0.25 s in frame 5; the idle frames are not charged to it.
    ez.Tween(0.5f, rec.Note("g"));
    EXPECT_TRUE(ez.IsRunning());
    Frames(2);
    EXPECT_EQ(rec.lines,
              (std::vector<std::string>{"1:f 0.5 0.25", "2:f 1 0.5", "5:g 0.5 0.25", "6:g 1 0.5"}));
}

TEST_F(TweenTest, ForwardHalfwayFinishesEveryStepOnceAndGoesIdle) {
    EZ ez = EZ::Spawn().Tween(1, rec.Note("f")).Call(rec.Note("g"));
    Frames(2);
    // Forward calls the remaining steps at once, without a World step, so their entries still
    // carry frame 2.
    ez.Forward();
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"1:f 0.25 0.25", "2:f 0.5 0.5", "2:f 1 1", "2:g 1 0"}));
    EXPECT_FALSE(ez.IsRunning());
    EXPECT_EQ(ez.StepCount(), 0u);
    // Further frames must not repeat the steps that were forwarded.
    Frames(4);
    EXPECT_EQ(rec.lines.size(), 4u);
}

TEST_F(TweenTest, UnloopLetsTheQueuedStepsRunOnceMoreThenEnds) {
    EZ ez = EZ::Spawn().Loop().Tween(0.5f, rec.Note("f")).Call(rec.Note("g"));
    Frames(1);
    ASSERT_TRUE(ez.IsLooped());
    // The round under way still finishes with f and g in frame 2, but the "2:f 0 0" that a live
    // loop would add there is absent.
    ez.Unloop();
    Frames(3);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"1:f 0.5 0.25", "2:f 1 0.5", "2:g 1 0"}));
    EXPECT_FALSE(ez.IsRunning());
}

TEST_F(TweenTest, LoopOfZeroLengthStepsGoesRoundOncePerFrame) {
    int calls = 0;
    EZ ez = EZ::Spawn().Loop().Call([&calls](EZData) { ++calls; });
    Frames(3);
    // No step uses up time, so a loop that went on within one tick would never return; one round
    // per frame gives 3 calls in 3 frames.
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(ez.IsRunning());
    // A loop doesn't end by itself, and its callback refers to the local `calls`.
    ez.Clear();
}

TEST_F(TweenTest, CallbackThatClearsAndRestartsItsTweenKeepsItsOwnCaptures) {
    // With no spare step, a step recycled too early would be handed straight back to the Call
    // below and overwritten while its callback still runs.
    std::vector<game::EZStep*> held;
    // Empties the pool by taking each spare step and holding on to it.
    while (game::EZStepPool::Count() > 0)
        held.push_back(game::EZStepPool::Get(nullptr, 0));
    std::string label = "restart";
    EZ ez = EZ::Spawn().Tween(1, [r = &rec, label](EZData d) {
        d.Queue.Clear();
        d.Queue.Call(r->Note("next"));
        // Reads r and label after the clear and the new Call, so both captures must still be
        // intact. The appended step runs in the next frame, as "2:next".
        r->Add(label.c_str(), d);
    });
    Frames(2);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"1:restart 0.25 0.25", "2:next 1 0"}));
    // The pool is reached through static functions rather than owned by this test, so the steps
    // taken are given back.
    for (game::EZStep* s : held)
        game::EZStepPool::Remove(s);
}

// --- Failures ----------------------------------------------------------------------------------

TEST_F(TweenTest, FailingCallbackStopsOnlyItsOwnTweenSilently) {
    engine::testing::LogCapture log;

    engine::Object& target = world.CreateObject("Target");
    engine::Ref<engine::Object> ref(&target);
    EZ dead = EZ::Spawn()
                  .Tween(1, [ref](EZData d) { ref->GetTransform().SetLocalScale(glm::vec3(d.Linear)); })
                  .Call(rec.Note("afterDead"));
    EZ thrower = EZ::Spawn().Tween(1, [](EZData d) {
        // Throws in frame 2, when Linear reaches 0.5.
        if (d.Linear >= 0.5f) throw 42; // not even a std::exception
    });
    EZ healthy = EZ::Spawn().Tween(1, rec.Note("healthy"));

    // One frame with the target alive, so the tween is already running when its object goes away.
    Frames(1);
    world.Destroy(target);
    // Carries out the pending destruction now, before the next tick uses the reference.
    world.FlushDestroyed();
    Frames(4);

    EXPECT_FALSE(dead.IsRunning());
    // A failure drops the remaining steps too, so afterDead is not recorded.
    EXPECT_EQ(dead.StepCount(), 0u);
    EXPECT_FALSE(thrower.IsRunning());
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"1:healthy 0.25 0.25", "2:healthy 0.5 0.5",
                                                   "3:healthy 0.75 0.75", "4:healthy 1 1"}));
    // The message after << is evaluated on failure alone, so front() isn't called on an empty
    // list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

TEST_F(TweenTest, ForwardSwallowsAFailingCallbackAndClears) {
    EZ ez = EZ::Spawn().Tween(1, [](EZData) { throw engine::DeadObjectError("gone"); }).Call(rec.Note("g"));
    // Forward runs callbacks straight from the caller, so an escaping exception would land here.
    // The steps behind the failing one, here g, are dropped.
    EXPECT_NO_THROW(ez.Forward());
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_EQ(ez.StepCount(), 0u);
}

TEST(EZWithoutWorld, SpawnWorksButAppendingNeedsAWorld) {
    EZ ez = EZ::Spawn();
    // The append throws before a step is queued, so the count stays at 0.
    EXPECT_THROW(ez.Call([](EZData) {}), std::logic_error);
    EXPECT_EQ(ez.StepCount(), 0u);
    // A default EZ was never spawned: appending throws, while Clear and Forward accept it and do
    // nothing visible.
    EZ none;
    EXPECT_THROW(none.Delay(1), std::logic_error);
    EXPECT_NO_THROW(none.Clear());
    EXPECT_NO_THROW(none.Forward());
}

// --- The run loop in the World ---------------------------------------------------------------

TEST_F(TweenTest, RunLoopIsOneHookJustBeforeTheGuiEvenWhenFirstNeededByTheGui) {
    // The first tween of this World starts from the GUI pass, while the run loop's phase runs.
    EZ a;
    world.AddHook(engine::Phase::PostLateUpdate, "FakeGui", [&] {
        // The check on `a` starts the tween once, in the first frame's GUI pass. It records
        // nothing in frame 1 and gets its first tick in frame 2 with 0.25 s.
        if (!a) a = EZ::Spawn().Tween(1, rec.Note("a"));
    });
    Frames(2);
    EZ b = EZ::Spawn().Tween(1, rec.Note("b"));
    Frames(1);
    const auto names = world.HookNames(engine::Phase::PostLateUpdate);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Tweens"), 1);
    auto gui = std::find(names.begin(), names.end(), "Gui");
    // Makes sure there is an element before "Gui" for the next line to read.
    ASSERT_NE(gui, names.begin());
    EXPECT_EQ(*(gui - 1), "Tweens");
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"2:a 0.25 0.25", "3:a 0.5 0.5", "3:b 0.25 0.25"}));
}

TEST(EZAcrossWorlds, ATweenLeftRunningStopsWithItsWorldAndRunsInTheNext) {
    Recorder rec;
    // Declared outside both worlds, so the same handle lives through the end of the first one.
    EZ kept;
    {
        engine::World first(std::make_unique<engine::VirtualClock>(0.25));
        kept = EZ::Spawn().Tween(10, rec.Note("first"));
        first.Step();
    }
    // The end of the World has stopped the tween and emptied its queue, although 9.75 s of it were
    // left.
    EXPECT_FALSE(kept.IsRunning());
    EXPECT_EQ(kept.StepCount(), 0u);
    {
        engine::World second(std::make_unique<engine::VirtualClock>(0.25));
        // The old handle takes new steps and is ticked by the second World, whose frame count
        // starts at 1 again.
        kept.Tween(1, rec.Note("second"));
        second.Step();
        second.Step();
        const auto names = second.HookNames(engine::Phase::PostLateUpdate);
        EXPECT_EQ(std::count(names.begin(), names.end(), "Tweens"), 1);
    }
    EXPECT_EQ(rec.lines,
              (std::vector<std::string>{"1:first 0.025 0.25", "1:second 0.25 0.25", "2:second 0.5 0.5"}));
}

} // namespace
