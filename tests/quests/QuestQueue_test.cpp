/*
 * Small quest types whose state the tests set by hand are run through the real quest queue and its
 * window model. A test creates its quests first and the queue last, because the queue enters the
 * quest at the stored index as soon as it is created. From then on stepping the world lets the
 * queue poll the current quest, and a claim stores the new index and leads to the next one. The
 * remaining tests cover events, analytics, the camera look at load and objects that vanish after a
 * given step.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/platform/PublisherSdk.h"
#include "engine/prefs/Prefs.h"
#include "foundation/Locator.h"
#include "player/CameraState.h"
#include "quests/AQuestCount.h"
#include "quests/IQuestEventHandler.h"
#include "quests/ModelUIQuestQueue.h"
#include "quests/QuestConditionalObject.h"
#include "quests/ServiceQuestQueue.h"
#include "services/SdkAnalyticsProvider.h"
#include "services/ServiceAnalytics.h"
#include "stacking/ICamera.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestWorld.h"

namespace test {

// Finished when the test says so: the queue asks Done() while stepping, so setting the flag takes
// effect on the next step.
struct QuestFlag : game::AQuest {
    bool done = false;
    bool Done() override { return done; }
    static void Describe(engine::TypeBuilder<QuestFlag>& t) { t.Base<game::AQuest>(); }
};

struct QuestCounter : game::AQuestCount {
    int current = 0, target = 5;
    bool ShowProgress() override { return true; }
    int Current() override { return current; }
    int Target() override { return target; }
    static void Describe(engine::TypeBuilder<QuestCounter>& t) { t.Base<game::AQuestCount>(); }
};

struct Serviced {
    int station = 0;
};
// Needs two events from station 7 to be done. The handler interface is a plain C++ base and is not
// named in Describe.
struct QuestServiced : game::AQuest, game::IQuestEventHandler<Serviced> {
    int received = 0;
    bool Done() override { return received >= 2; }
    // The comparison adds 1 for station 7 and 0 for others, so an event that arrived but did not
    // match leaves the count alone.
    void PushEvent(Serviced s) override { received += s.station == 7; }
    static void Describe(engine::TypeBuilder<QuestServiced>& t) { t.Base<game::AQuest>(); }
};

} // namespace test

// The level template further down creates QuestFlag by name, which needs the type to be
// registered.
GS_REGISTER_TYPE(test::QuestFlag)
GS_REGISTER_TYPE(test::QuestCounter)
GS_REGISTER_TYPE(test::QuestServiced)

namespace {

using namespace game;

class QuestQueueTest : public engine::testing::TestWorld {
protected:
    engine::testing::LogCapture log;
    engine::Object& root = Make("quests");
    ModelUIQuestQueue& ui = Make("window").AddComponent<ModelUIQuestQueue>();
    int bounces = 0;
    struct BounceCounter {
        int* n;
        void On() { ++*n; }
    } counter{&bounces};

    QuestQueueTest() {
        engine::Prefs::Get().DeleteAll();
        ui.Bounce().Subscribe(engine::Action::Bind<&BounceCounter::On>(&counter));
    }
    ~QuestQueueTest() override {
        // An action built from the same method and object stands for the same subscription. It
        // must go here, because counter is destroyed before the base class that owns the world and
        // its window.
        ui.Bounce().Unsubscribe(engine::Action::Bind<&BounceCounter::On>(&counter));
    }
    // Adds a quest as the last child of root, so quests run in the order of these calls unless a
    // test moves them.
    template <class Q>
    Q& Quest(const char* name, const char* message = "") {
        engine::Object& o = Make(name, &root);
        o.SetActive(false); // quests stay inert until the queue is made
        Q& q = o.AddComponent<Q>();
        q.message = message;
        o.SetActive(true);
        return q;
    }
    // Call this after the quests have been added; the first of them is already current when it
    // returns.
    ServiceQuestQueue& Queue() { return root.AddComponent<ServiceQuestQueue>(); }
};

TEST_F(QuestQueueTest, QuestsRunInSiblingOrderAndAClaimShowsTheNextOneSecondLater) {
    auto& second = Quest<test::QuestFlag>("Z-first-by-name", "second");
    auto& first = Quest<test::QuestFlag>("A", "first");
    // Created second but moved to the front, so the test can tell sibling order from creation
    // order.
    first.GetObject().GetTransform().SetSiblingIndex(0);
    auto& queue = Queue();
    ASSERT_EQ(queue.Current(), &first);
    EXPECT_EQ(ui.Title().Value(), "first");
    EXPECT_TRUE(ui.Visible().Value());
    EXPECT_EQ(log.Texts().back(), "QuestQueue Enter QuestFlag");

    world().Step();
    EXPECT_FALSE(ui.ClaimVisible().Value());
    first.done = true;
    world().Step();
    EXPECT_TRUE(ui.ClaimVisible().Value());
    const int bouncesBefore = bounces;
    ui.BtnClaim({});
    EXPECT_FALSE(ui.Visible().Value()) << "a claim hides the window at once";
    // The index is raised and stored at the claim, not when the next quest appears, so leaving
    // during the pause does not bring the claimed quest back.
    EXPECT_EQ(queue.QuestProgress().Value(), 1);
    EXPECT_EQ(engine::Prefs::Get().GetInt("QuestProgress"), 1);
    EXPECT_EQ(queue.Current(), nullptr);
    // 0.9 s falls just short of the one second pause, and the 0.2 s below carry it past, to 1.1 s.
    StepSeconds(0.9);
    EXPECT_EQ(queue.Current(), nullptr);
    StepSeconds(0.2);
    EXPECT_EQ(queue.Current(), &second);
    EXPECT_TRUE(ui.Visible().Value());
    EXPECT_EQ(ui.Title().Value(), "second");
    // One bounce for the whole change: hiding the window on the claim adds none.
    EXPECT_EQ(bounces, bouncesBefore + 1);
}

TEST_F(QuestQueueTest, AutoClaimEntersTheNextQuestInTheSameFrame) {
    auto& a = Quest<test::QuestFlag>("A");
    a.autoClaim = true;
    auto& b = Quest<test::QuestFlag>("B");
    auto& queue = Queue();
    world().Step();
    a.done = true;
    world().Step();
    EXPECT_EQ(queue.Current(), &b);
    EXPECT_EQ(queue.QuestProgress().Value(), 1);
}

TEST_F(QuestQueueTest, CountedProgressUpdatesTheBarAndBouncesOnChange) {
    auto& count = Quest<test::QuestCounter>("Count");
    count.current = 2;
    Queue();
    EXPECT_TRUE(ui.ProgressVisible().Value());
    world().Step();
    EXPECT_EQ(ui.ProgressLabel().Value(), "2/5");
    // Taken after the first step, so that bounces from showing the quest are not counted.
    const int before = bounces;
    count.current = 3;
    world().Step();
    // 3 of 5 is 0.6. The step after this one finds the same count and must not bounce again.
    EXPECT_FLOAT_EQ(ui.Progress().Value(), 0.6f);
    EXPECT_EQ(ui.ProgressLabel().Value(), "3/5");
    EXPECT_EQ(bounces, before + 1);
    world().Step();
    EXPECT_EQ(bounces, before + 1);
}

TEST_F(QuestQueueTest, AStoredIndexPastTheEndStartsNothing) {
    // With one quest the only valid index is 0, so 1 means that the list has been completed.
    engine::Prefs::Get().SetInt("QuestProgress", 1);
    Quest<test::QuestFlag>("Only", "only");
    // Set to true beforehand, so that a queue which touched the window would be noticed.
    ui.Visible().SetValue(true);
    auto& queue = Queue();
    EXPECT_EQ(queue.Current(), nullptr);
    EXPECT_TRUE(ui.Visible().Value()) << "the window stays as the scene set it";
    world().Step();
    queue.CompleteQuest(false); // nothing current: nothing happens
    EXPECT_EQ(queue.QuestProgress().Value(), 1);
}

TEST_F(QuestQueueTest, EventsReachOnlyACurrentQuestThatHandlesThem) {
    auto& flag = Quest<test::QuestFlag>("Flag");
    flag.autoClaim = true;
    auto& serviced = Quest<test::QuestServiced>("Serviced");
    auto& queue = Queue();
    // Events are not kept for later quests: if this one were, the count at the end would be 2.
    queue.PushEvent(test::Serviced{7}); // the current quest does not handle it: lost
    flag.done = true;
    world().Step();
    ASSERT_EQ(queue.Current(), &serviced);
    queue.PushEvent(test::Serviced{7});
    queue.PushEvent(test::Serviced{3});
    queue.PushEvent(42); // another kind: dropped
    // Only the first event after the change counts; station 3 is delivered but does not match.
    EXPECT_EQ(serviced.received, 1);
}

TEST_F(QuestQueueTest, CompletionsAreReportedOnlyWithAnAnalyticsName) {
    Make("analytics").AddComponent<ServiceAnalytics>();
    Make("sdk").AddComponent<SdkAnalyticsProvider>();
    auto& named = Quest<test::QuestFlag>("Named");
    named.analyticsName = "BuildLift";
    Quest<test::QuestFlag>("Unnamed");
    auto& queue = Queue();
    // Passing true moves on to the next quest at once, so the second call completes the unnamed
    // quest without waiting out the pause.
    queue.CompleteQuest(true);
    queue.CompleteQuest(true);
    const auto& events = engine::PublisherSdk::Get().DesignEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "QuestCompleted:BuildLift:0");
    // The log names the quest's type and not its object, so both quests leave the same two lines.
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"QuestQueue Enter QuestFlag", "QuestQueue Exit QuestFlag",
                                        "QuestQueue Enter QuestFlag", "QuestQueue Exit QuestFlag"}));
}

// Records which states it was asked to show.
struct RecordingCamera : engine::Component, ICamera {
    std::vector<CameraState*> looks;
    // Throws so that a test which unexpectedly reaches for the engine camera fails at that point.
    engine::Camera& Camera() override { throw std::logic_error("no engine camera here"); }
    engine::Transform& Transform() override { return GetTransform(); }
    void Look(CameraState& state) override { looks.push_back(&state); }
    void Focus(CameraState&) override {}
    void Unfocus(CameraState&) override {}
    bool CantSee(const engine::Transform&) override { return false; }
    void OnCreate() override { Locator::Single<ICamera>().Attach(this); }
    // Without this the locator would keep pointing at a destroyed camera.
    void OnDestroy() override { Locator::Single<ICamera>().Detach(this); }
};

// A level's quest list is created in one go, the queue before the quests below it: the quest
// current at load (first start or resume) still shows its goal.
TEST_F(QuestQueueTest, TheQuestCurrentWhenTheLevelLoadsLooksAtItsGoal) {
    // Has to exist before the level is instantiated, because the look happens during that call;
    // the expectations below run without a step in between.
    auto& camera = Make("camera").AddComponent<RecordingCamera>();
    engine::Object& list = engine::AssetDatabase::Get().LoadTemplateText("templates/Quests", R"({
        "name": "Quests", "components": [{"ServiceQuestQueue": {}}],
        "children": [
            {"name": "Build", "components": [{"QuestFlag": {}}, {"CameraState": {}}]},
            {"name": "Wait", "components": [{"QuestFlag": {}}]},
            {"name": "Serve", "components": [{"QuestFlag": {"autoClaim": true}},
                                             {"CameraState": {}}]}]})");
    // Index 1 is "Wait", which has no CameraState, so nothing may be recorded for it.
    struct Case {
        int stored;
        const char* shown; // empty: no look
    } cases[] = {{0, "Build"}, {1, ""}, {2, "Serve"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Stored before instantiating, since the new queue picks its quest while it is being
        // created.
        engine::Prefs::Get().SetInt("QuestProgress", c.stored);
        camera.looks.clear();
        engine::Object& level = world().Instantiate(list);
        auto* queue = level.GetComponent<ServiceQuestQueue>();
        ASSERT_NE(queue->Current(), nullptr);
        if (*c.shown) {
            CameraState* expected =
                level.GetTransform().Find(c.shown)->GetObject().GetComponent<CameraState>();
            EXPECT_EQ(camera.looks, std::vector<CameraState*>{expected});
        } else {
            EXPECT_TRUE(camera.looks.empty());
        }
        // The old level and its queue must be gone before the next case creates its own.
        world().Destroy(level);
        world().Step();
    }
}

TEST_F(QuestQueueTest, ConditionalObjectsGoOnceTheirStepIsPassed) {
    Quest<test::QuestFlag>("A");
    Quest<test::QuestFlag>("B");
    auto& queue = Queue();
    engine::Object& barrier = Make("barrier");
    // Inactive while it is set up, so that the component does not come to life before destroyStep
    // has its value.
    barrier.SetActive(false);
    barrier.AddComponent<QuestConditionalObject>().destroyStep = 1;
    barrier.SetActive(true);
    // The plain reference would dangle once the object is destroyed; this one can still be asked.
    engine::Ref<engine::Object> ref(&barrier);
    // Progress is 0, below destroyStep = 1, so the object stays. Completing the first quest raises
    // it to 1 and the next step removes the object.
    world().Step();
    EXPECT_TRUE(ref.IsAlive());
    queue.CompleteQuest(true);
    world().Step();
    EXPECT_FALSE(ref.IsAlive());
}

} // namespace
