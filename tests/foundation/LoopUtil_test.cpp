/*
 * Tests the frame passes that plain callbacks can subscribe to, before and after the update and
 * after the late update. Subscribers append a letter to the shared g_order, so the string shows
 * who ran, in what order and in which frame. The fixture empties it and installs the passes before
 * a test subscribes. Much of the rest concerns lists that change while they are being run, through
 * subscribing, leaving, destruction or an exception.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "foundation/LoopUtil.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestWorld.h"

namespace {

using game::LoopUtil;

std::string g_order;

struct Sub {
    char name;
    int runs = 0;
    void Run() {
        g_order += name;
        ++runs;
    }
    void RunAndInvite();
    void Throw() {
        g_order += name;
        throw std::runtime_error("subscriber failed");
    }
    // The action refers to this object without owning it, so the Sub must outlive its
    // subscription. Actions built separately from the same method and object compare equal, which
    // is how unsubscribing with a new Cb() finds the earlier one.
    engine::Action Cb() { return engine::Action::Bind<&Sub::Run>(this); }
};

// Must be set before RunAndInvite runs, which dereferences it.
Sub* g_guest = nullptr;
void Sub::RunAndInvite() {
    Run();
    LoopUtil::SubscribePreUpdate(g_guest->Cb());
}

class LoopUtilTest : public engine::testing::TestWorld {
protected:
    LoopUtilTest() {
        g_order.clear();
        LoopUtil::Install();
    }
};

TEST_F(LoopUtilTest, PassesRunNewestSubscriberFirstAtTheirPlacesInTheFrame) {
    Sub a{'A'}, b{'B'}, c{'C'}, post{'p'}, late{'l'};
    LoopUtil::SubscribePreUpdate(a.Cb());
    LoopUtil::SubscribePreUpdate(b.Cb());
    LoopUtil::SubscribePreUpdate(c.Cb());
    LoopUtil::SubscribePostUpdate(post.Cb());
    LoopUtil::SubscribePostLateUpdate(late.Cb());
    struct Marker : engine::Component {
        Marker() { EnableTicks(engine::Tick::Update | engine::Tick::LateUpdate); }
        void OnUpdate() override { g_order += 'u'; }
        void OnLateUpdate() override { g_order += 'L'; }
    };
    Make("m").AddComponent<Marker>();
    StepFrames(2);
    // One frame reads "CBAupLl": the pre-update pass from newest to oldest, the component's
    // update, the post-update pass, the late update and finally the post-late pass.
    EXPECT_EQ(g_order, "CBAupLlCBAupLl");
}

TEST_F(LoopUtilTest, ACallbackSubscribedDuringAPassFirstRunsInTheNextFrame) {
    Sub a{'A'}, c{'C'}, guest{'G'};
    g_guest = &guest;
    LoopUtil::SubscribePreUpdate(a.Cb());
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&Sub::RunAndInvite>(&c));
    world().Step();
    EXPECT_EQ(g_order, "CA");
    g_order.clear();
    // Without this, c would invite the guest again in the next frame. The guest is then the newest
    // subscriber and runs ahead of A.
    LoopUtil::UnsubscribePreUpdate(engine::Action::Bind<&Sub::RunAndInvite>(&c));
    world().Step();
    EXPECT_EQ(g_order, "GA");
}

TEST_F(LoopUtilTest, ACallbackThatLeavesDuringItsOwnCallIsNotRunAgain) {
    struct Leaver {
        int runs = 0;
        void Run() {
            ++runs;
            LoopUtil::UnsubscribePreUpdate(engine::Action::Bind<&Leaver::Run>(this));
        }
    } leaver;
    Sub a{'A'}, c{'C'};
    LoopUtil::SubscribePreUpdate(a.Cb());
    // Placed between A and C so that its removal in mid-pass would show up as a missed or repeated
    // run of a neighbour.
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&Leaver::Run>(&leaver));
    LoopUtil::SubscribePreUpdate(c.Cb());
    StepFrames(3);
    EXPECT_EQ(leaver.runs, 1);
    EXPECT_EQ(a.runs, 3);
    EXPECT_EQ(c.runs, 3);
}

TEST_F(LoopUtilTest, DuplicatesRunTwiceAndOneUnsubscribeLeavesOne) {
    Sub a{'A'};
    LoopUtil::SubscribePreUpdate(a.Cb());
    LoopUtil::SubscribePreUpdate(a.Cb());
    world().Step();
    EXPECT_EQ(a.runs, 2);
    // Removes one of the two equal entries, so the next frame adds a single run: 2 + 1 = 3.
    LoopUtil::UnsubscribePreUpdate(a.Cb());
    world().Step();
    EXPECT_EQ(a.runs, 3);
    Sub never{'N'};
    LoopUtil::UnsubscribePreUpdate(never.Cb()); // absent: nothing happens
    EXPECT_EQ(LoopUtil::SubscriberCount(0), 1u);
}

// A component ticking in two passes through subscriptions it owns, that may destroy its object
// from its early tick.
struct TwoPassTicker : engine::Component {
    bool destroyInTick = false;
    std::string* log = &g_order;
    // Owning the handles ties both subscriptions to the component's lifetime; they end when it is
    // destroyed, with no OnDestroy needed.
    engine::Subscription tick, lateTick;
    void OnCreate() override {
        LoopUtil::SubscribePreUpdate(engine::Action::Bind<&TwoPassTicker::Tick>(this), tick);
        LoopUtil::SubscribePostLateUpdate(engine::Action::Bind<&TwoPassTicker::LateTick>(this), lateTick);
    }
    void Tick() {
        *log += 't';
        // Destruction is deferred to the end of the frame, so LateTick still runs once more after
        // this call.
        if (destroyInTick) GetWorld().Destroy(GetObject());
    }
    void LateTick() { *log += 'l'; }
};

TEST_F(LoopUtilTest, AComponentDestroyedDuringItsOwnPassLeavesNothingSubscribed) {
    Sub a{'A'};
    LoopUtil::SubscribePreUpdate(a.Cb());
    auto& ticker = Make("ticker").AddComponent<TwoPassTicker>();
    Sub c{'C'};
    LoopUtil::SubscribePreUpdate(c.Cb());
    world().Step();
    ticker.destroyInTick = true;
    world().Step(); // it goes at the end of this frame, after its late tick
    world().Step();
    // Two frames of "CtAl", the second being the one that requests destruction, then "CA" without
    // the ticker.
    EXPECT_EQ(g_order, "CtAlCtAlCA");
    EXPECT_EQ(LoopUtil::SubscriberCount(0), 2u);
    // Index 0 counts the pre-update subscribers and index 2 the post-late ones.
    EXPECT_EQ(LoopUtil::SubscriberCount(2), 0u);
}

TEST_F(LoopUtilTest, SubscriptionsGoWhenTheyAreDroppedAndEmptyWhenTheListsAreReset) {
    Sub a{'A'}, b{'B'};
    {
        // Covers just one of the two equal entries. A runs twice in the first frame, then once
        // after the handle leaves scope, making 3.
        engine::Subscription s;
        LoopUtil::SubscribePostUpdate(a.Cb(), s);
        LoopUtil::SubscribePostUpdate(a.Cb()); // a duplicate of its own, left alone
        world().Step();
    }
    world().Step();
    EXPECT_EQ(a.runs, 3);
    engine::Subscription kept;
    LoopUtil::SubscribePreUpdate(b.Cb(), kept);
    LoopUtil::ResetForTests();
    EXPECT_FALSE(kept.Connected());
    LoopUtil::SubscribePreUpdate(b.Cb()); // a new subscriber the old subscription must not take
    // The new entry has the same callback as the old one, so a handle that searched by callback
    // would remove it by mistake.
    kept.Reset();
    EXPECT_EQ(LoopUtil::SubscriberCount(0), 1u);
}

TEST_F(LoopUtilTest, AThrowingSubscriberEndsThePassForThatFrameOnly) {
    Sub a{'A'}, t{'T'}, c{'C'};
    LoopUtil::SubscribePreUpdate(a.Cb());
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&Sub::Throw>(&t));
    LoopUtil::SubscribePreUpdate(c.Cb());
    // Holds back the log output the exceptions cause. The thrower stays subscribed, so both frames
    // stop at T and A is not reached.
    engine::testing::LogCapture quiet;
    StepFrames(2);
    EXPECT_EQ(g_order, "CTCT");
    EXPECT_EQ(a.runs, 0);
}

TEST_F(LoopUtilTest, DeltaIsScaledTimeSinceTheSamePassAndFpsKeepsMeasuring) {
    float firstDelta = -1;
    struct Probe {
        float* out;
        void Run() {
            // The negative start value marks "not yet measured", so only the first delta is kept.
            if (*out < 0) *out = LoopUtil::Delta();
        }
    } probe{&firstDelta};
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&Probe::Run>(&probe));
    world().Step();
    // The first pass measures from time zero: one frame of the virtual clock.
    EXPECT_NEAR(firstDelta, 1.0f / 60.0f, 1e-6f);

    world().GetTime().SetTimeScale(0);
    struct Zero {
        bool allZero = true;
        void Run() { allZero = allZero && LoopUtil::Delta() == 0.0f; }
    } zero;
    // This pass had no subscribers in the first frame. If it had not noted its time then, the
    // first delta here would be 1/60 instead of 0.
    LoopUtil::SubscribePostLateUpdate(engine::Action::Bind<&Zero::Run>(&zero));
    StepFrames(120);
    EXPECT_TRUE(zero.allZero);
    // Still about 60 with game time stopped, so the rate cannot come from scaled time.
    EXPECT_NEAR(LoopUtil::Fps(), 60.0f, 0.5f);
    EXPECT_NEAR(LoopUtil::FrameTime(), 0.0f, 1e-6f);
}

TEST_F(LoopUtilTest, APassWithAThousandSubscribersAllocatesNothing) {
    // Filled completely before subscribing, because the actions keep the elements' addresses.
    std::vector<Sub> subs(1000, Sub{'x'});
    // Two passes write 2000 characters, so the log does not grow while allocations are counted.
    g_order.reserve(10000);
    for (auto& s : subs) LoopUtil::SubscribePreUpdate(s.Cb());
    world().Step(); // warm up
    engine::testing::ScopedAllocCount count;
    world().Step();
    EXPECT_EQ(count.Count(), 0u);
    EXPECT_EQ(subs[0].runs, 2);
}

} // namespace
