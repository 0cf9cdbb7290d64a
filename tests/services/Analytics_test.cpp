/*
 * Checks what the analytics service sends to the publisher SDK, and how the advert services keep
 * time and hold back rewards. Events pass from ServiceAnalytics through a provider component to
 * the SDK, whose recorded list the tests read back. The interstitial timers depend on quest
 * progress, which a fake queue supplies through the locator, and on game time.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/PublisherSdk.h"
#include "foundation/Locator.h"
#include "quests/IQuestQueue.h"
#include "services/SdkAnalyticsProvider.h"
#include "services/ServiceAnalytics.h"
#include "services/ServiceInterstitial.h"
#include "services/ServiceRewarded.h"
#include "services/VMRewardedReady.h"
#include "tests/common/TestWorld.h"

namespace {

using namespace game;

class AnalyticsTest : public engine::testing::TestWorld {
protected:
    // Make belongs to the base class, which is built before this member, so the world is ready
    // when the initializer runs.
    ServiceAnalytics& service = Make("analytics").AddComponent<ServiceAnalytics>();
    std::vector<std::string> Events() {
        std::vector<std::string> names;
        for (const auto& e : engine::PublisherSdk::Get().DesignEvents()) names.push_back(e.name);
        return names;
    }
};

TEST_F(AnalyticsTest, EventsReachTheSdkWithTheirNamesAndUntitledOnesAreDropped) {
    service.QuestCompleted(2, "Build"); // no provider yet: nothing
    EXPECT_TRUE(Events().empty());
    Make("sdk").AddComponent<SdkAnalyticsProvider>();
    service.QuestCompleted(3, "FirstLift");
    // An empty title drops the quest and node events. AverageFPS still sends one, which gives
    // ":30" with nothing before the colon.
    service.QuestCompleted(4, "");
    service.NodeUpgrade(0, "Wash");
    service.NodeUpgrade(2, "");
    service.AverageFPS(58, "AverageFPS");
    service.AverageFPS(30, "");
    EXPECT_EQ(Events(), (std::vector<std::string>{"QuestCompleted:FirstLift:3", "NodeUpgraded:Wash:0", "AverageFPS:58", ":30"}));
    // The numbers travel inside the event names, so the separate value field stays 0.
    for (const auto& e : engine::PublisherSdk::Get().DesignEvents()) EXPECT_EQ(e.value, 0.0f);
}

class InterstitialTest : public engine::testing::TestWorld {
protected:
    ServiceInterstitial& ads = Make("ads").AddComponent<ServiceInterstitial>();
};

// Only `progress` matters to the timers. The other overrides are empty because the interface
// demands them.
struct FakeQueue : engine::Component, IQuestQueue {
    ObservableData<int> progress{0};
    ObservableData<int>& QuestProgress() override { return progress; }
    void CompleteQuest(bool) override {}
    void LookTarget() override {}
    void ResetQuestProgress() override {}
};

TEST_F(InterstitialTest, TimersRunOnlyFromTheStartQuestAndNotWhilePaused) {
    auto& queue = Make("quests").AddComponent<FakeQueue>();
    Locator::Single<IQuestQueue>().Attach(&queue);
    EXPECT_FLOAT_EQ(ads.TimerActive(), 90.0f);
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(ads.TimerActive(), 90.0f) << "before quest 14 nothing moves";
    queue.progress.SetValue(14);
    // One second at quest 14 takes the timer from 90 to 89. The tolerance allows for time
    // advancing in whole frames.
    StepSeconds(1.0);
    EXPECT_NEAR(ads.TimerActive(), 89.0f, 0.05f);
    world().GetTime().SetTimeScale(0);
    StepSeconds(1.0);
    EXPECT_NEAR(ads.TimerActive(), 89.0f, 0.05f);
    // Game time is still stopped here, so the new values can be compared without frame drift.
    ads.UpdateLastAd();
    EXPECT_FLOAT_EQ(ads.TimerActive(), 60.0f);
    EXPECT_FLOAT_EQ(ads.TimerIdle(), 90.0f);
    ads.ResetIdle();
    EXPECT_FLOAT_EQ(ads.TimerIdle(), 0.0f);
}

TEST_F(InterstitialTest, TheRewardedButtonStaysHiddenAndNeverRewards) {
    auto& rewarded = Make("rewarded").AddComponent<ServiceRewarded>();
    engine::Object& button = Make("button");
    button.AddComponent<VMRewardedReady>();
    // Checked with no frame stepped, so adding the component must already hide the button.
    EXPECT_FALSE(button.ActiveSelf());
    bool rewardedCalled = false;
    // Action::Bind needs a member function and an object. `flag` is a local that stays alive while
    // the frames run, so a late callback would still be seen.
    struct Flag {
        bool* b;
        void Set() { *b = true; }
    } flag{&rewardedCalled};
    rewarded.Show(engine::Action::Bind<&Flag::Set>(&flag));
    StepFrames(10);
    EXPECT_FALSE(rewardedCalled);
    // Compares addresses: the lookup by name must return the service's own observable, not a copy.
    EXPECT_EQ(rewarded.GetObservableData<bool>("Ready"), &rewarded.Ready());
}

} // namespace
