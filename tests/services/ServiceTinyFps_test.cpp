/*
 * Checks a frame rate monitor that has two modes. In report mode it adds up game time and sends
 * the rate to analytics about every 20 seconds; in display mode it smooths the rate into a
 * coloured label and sends nothing. The tests feed a fixed rate through LoopUtil, step the world
 * and read either the fake service's reports or the label. The mode is set right after the
 * template is instantiated, before the first step.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/prefs/Prefs.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "loot/LootableBalance.h"
#include "loot/LootableDefinition.h"
#include "quests/IAnalytics.h"
#include "services/ServiceTinyFps.h"
#include "tests/common/FakeServices.h"
#include "tests/common/TestWorld.h"

namespace {

using namespace game;

struct Report {
    int value;
    std::string title;
    double at; // game seconds
};

// Stamps each report with scaled time, so the tests can measure the spacing in game seconds. The
// other two calls are ignored.
struct FakeAnalytics : game::testing::AFakeService<IAnalytics> {
    std::vector<Report> reports;
    void QuestCompleted(int, const std::string&) override {}
    void NodeUpgrade(int, const std::string&) override {}
    void AverageFPS(int value, const std::string& title) override {
        reports.push_back({value, title, engine::Time::Get().ScaledTime()});
    }
};

class TinyFpsTest : public engine::testing::TestWorld {
protected:
    TinyFpsTest() { engine::Prefs::Get().DeleteAll(); }
    ~TinyFpsTest() override { engine::Prefs::Get().DeleteAll(); }

    ServiceTinyFps& MakeMonitor(bool logMode) {
        engine::Object& t = engine::AssetDatabase::Get().LoadTemplateText("templates/dev/TinyFps", R"({
            "name": "TinyFps",
            "components": [{"ServiceTinyFps": {"position": {"x": 10, "y": 20, "width": 120, "height": 60},
                            "grad": {"colorKeys": [[0, 1, 0, 0], [1, 0, 1, 0]]}}}]})");
        auto& fps = *world().Instantiate(t).GetComponent<ServiceTinyFps>();
        fps.logMode = logMode;
        return fps;
    }
};

// Halves round up, so 7.5 gives 08 while 9.49 stays 09. Results under ten get a leading zero;
// three digits are kept whole.
TEST(TinyFpsFormat, RoundsToAtLeastTwoDigits) {
    struct Case {
        float fps;
        const char* text;
    } cases[] = {{0.0f, "00"}, {7.2f, "07"}, {7.5f, "08"}, {9.49f, "09"}, {59.5f, "60"}, {123.4f, "123"}};
    for (const Case& c : cases)
        EXPECT_EQ(ServiceTinyFps::FormatFps(c.fps), c.text) << c.fps;
}

TEST_F(TinyFpsTest, ReportsTheRoundedUpRateOnceMoreThanTwentyGameSecondsHavePassed) {
    auto& analytics = Make("~ Analytics ~").AddComponent<FakeAnalytics>();
    ServiceTinyFps& fps = MakeMonitor(true);
    EXPECT_EQ(fps.timerTick, 20.0f);
    LoopUtil::SetFps(57.2f);
    // Reports fall just after 20, 40 and 60 s, so 61 s holds three. The rate of 57.2 is rounded up
    // to 58, where rounding to nearest would give 57.
    StepSeconds(61.0);
    ASSERT_EQ(analytics.reports.size(), 3u);
    for (const Report& r : analytics.reports) {
        EXPECT_EQ(r.value, 58);
        EXPECT_EQ(r.title, "AverageFPS");
    }
    EXPECT_GT(analytics.reports[0].at, 20.0);
    EXPECT_LT(analytics.reports[0].at, 20.1);
    EXPECT_NEAR(analytics.reports[1].at - analytics.reports[0].at, 20.0, 0.1);
    EXPECT_NEAR(analytics.reports[2].at - analytics.reports[1].at, 20.0, 0.1);
    EXPECT_TRUE(fps.Label.Value().empty()) << "nothing shown in report mode";

    // Game time: at half speed the reports come half as often.
    analytics.reports.clear();
    world().GetTime().SetTimeScale(0.5f);
    // 50 s at half speed are 25 game seconds. With about 1 s left over from before, the timer
    // passes 20 once and stays short of 40.
    StepSeconds(50.0);
    EXPECT_EQ(analytics.reports.size(), 1u);
}

TEST_F(TinyFpsTest, WithoutAnalyticsTheReportIsSkippedAndTheTimerStillRestarts) {
    ServiceTinyFps& fps = MakeMonitor(true);
    StepSeconds(25.0);
    // About 5 s remain after the restart at 20 s. A timer that waited for analytics would stand at
    // 25.
    EXPECT_LT(fps.timer, 6.0f);
    auto& analytics = Make("~ Analytics ~").AddComponent<FakeAnalytics>();
    // 5 + 16 = 21 s, so one report is due, and the one skipped earlier is not made up for.
    StepSeconds(16.0);
    EXPECT_EQ(analytics.reports.size(), 1u);
}

TEST_F(TinyFpsTest, DisplayModeSmoothsTheRateIntoAColouredLabel) {
    auto& analytics = Make("~ Analytics ~").AddComponent<FakeAnalytics>();
    ServiceTinyFps& fps = MakeMonitor(false);
    EXPECT_EQ(fps.position.width, 120.0f);
    LoopUtil::SetFps(60.0f);
    world().Step();
    // The first frame moves the rate a tenth of the way from 0 to 60.
    EXPECT_FLOAT_EQ(fps.Fps(), 6.0f);
    EXPECT_EQ(fps.GetObservableData<std::string>("Label")->Value(), "06");
    EXPECT_EQ(fps.LabelColor.Value(), glm::vec4(1, 0, 0, 1)) << "30 fps and below: the gradient's start";
    StepFrames(200);
    EXPECT_EQ(fps.Label.Value(), "60");
    EXPECT_NEAR(fps.LabelColor.Value().g, 1.0f, 1e-3f) << "60 fps: the gradient's end";
    LoopUtil::SetFps(45.0f);
    // 45 lies midway between 30 and 60: (45 - 30) / 30 = 0.5, so red has faded to half.
    StepFrames(300);
    EXPECT_EQ(fps.Label.Value(), "45");
    EXPECT_NEAR(fps.LabelColor.Value().r, 0.5f, 0.01f);
    // Longer than the 20 s tick, so report mode would have sent something by now.
    StepSeconds(25.0);
    EXPECT_TRUE(analytics.reports.empty()) << "no reports in display mode";
}

TEST_F(TinyFpsTest, TappingTheCounterGrantsALotOfItsCurrency) {
    auto money = std::make_shared<LootableDefinition>();
    money->guid = "money";
    auto& balance = Make("~ LootableBalance ~").AddComponent<LootableBalance>();
    ServiceTinyFps& fps = MakeMonitor(false);
    auto tap = fps.GetAction<SignalClick>("BtnCounter");
    ASSERT_TRUE(tap);
    tap(SignalClick{}); // no currency set: nothing
    fps.type = money;
    tap(SignalClick{});
    tap(SignalClick{});
    // Each tap adds 99999, so two give 199998; the tap made before the currency was set adds
    // nothing.
    EXPECT_EQ(balance.GetAmount(*money), 2 * 99999);
}

} // namespace
