/*
 * Checks the vibration service against the haptics layer's record of played patterns. A call
 * passes the stored on/off switch and a limit of one haptic per 0.1 s of real time before it
 * reaches that record. The tests move the clock by hand between calls, since two calls at the same
 * instant would count as one. Stored preferences and the record outlive a test world, so the
 * fixture clears them before each test.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "foundation/Locator.h"
#include "services/ServiceVibration.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::HapticPattern;
using engine::Haptics;
using engine::Prefs;
using game::IVibration;
using game::ServiceVibration;

class VibrationTest : public engine::testing::TestWorld {
protected:
    VibrationTest() {
        Prefs::Get().DeleteAll();
        Haptics::ResetForTests();
    }
    ~VibrationTest() override { Prefs::Get().DeleteAll(); }
    ServiceVibration& MakeService() { return Make("~ Vibration ~").AddComponent<ServiceVibration>(); }
};

TEST_F(VibrationTest, OnAtFirstStartAndStoredAsOne) {
    ServiceVibration& vibration = MakeService();
    EXPECT_EQ(game::Locator::Resolve<IVibration>(), &vibration);
    EXPECT_TRUE(vibration.IsActive().Value());
    // -1 would mean that no key exists; the service stores its default of 1 when it starts.
    EXPECT_EQ(Prefs::Get().GetInt("vibrationActive", -1), 1);
    EXPECT_EQ(vibration.GetObservableData<bool>("IsActive"), &vibration.IsActive());
}

TEST_F(VibrationTest, AtMostOneHapticPerTenthOfASecondOfRealTime) {
    struct Case {
        double gap;
        // The limit includes its edge: a gap of 0.0999 s drops the second call, exactly 0.1 s lets
        // it through.
        size_t played;
    } cases[] = {{0.0, 1}, {0.05, 1}, {0.0999, 1}, {0.1, 2}, {0.25, 2}};
    ServiceVibration& vibration = MakeService();
    world().GetTime().SetTimeScale(0.0f); // real time, not game time, counts
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        Haptics::ResetForTests();
        // Puts the previous case's last haptic out of range, so the first Light of each case
        // plays.
        clock().Advance(1.0);
        vibration.Light();
        clock().Advance(c.gap);
        vibration.Light();
        EXPECT_EQ(Haptics::Played().size(), c.played);
        clock().Advance(0.5);
        EXPECT_EQ(Haptics::Played().size(), c.played) << "a dropped call is not played later";
    }
}

TEST_F(VibrationTest, EachOperationPlaysItsOwnPattern) {
    ServiceVibration& vibration = MakeService();
    using Op = void (IVibration::*)();
    // Called through the interface, in the order in which the patterns are expected below.
    const Op ops[] = {&IVibration::Light,   &IVibration::Medium,  &IVibration::Heavy,  &IVibration::Selection,
                      &IVibration::Success, &IVibration::Warning, &IVibration::Failure};
    for (Op op : ops) {
        // 0.2 s is above the 0.1 s limit, so no operation is dropped for coming too soon.
        clock().Advance(0.2);
        (vibration.*op)();
    }
    EXPECT_EQ(Haptics::Played(),
              (std::vector<HapticPattern>{HapticPattern::Light, HapticPattern::Medium, HapticPattern::Heavy,
                                          HapticPattern::Selection, HapticPattern::Success,
                                          HapticPattern::Warning, HapticPattern::Failure}));
}

TEST_F(VibrationTest, SwitchedOffNothingPlaysAndTheSwitchSurvivesARestart) {
    ServiceVibration* vibration = &MakeService();
    vibration->IsActive().SetValue(false);
    EXPECT_EQ(Prefs::Get().GetInt("vibrationActive", -1), 0);
    for (int i = 0; i < 3; ++i) {
        // With half a second between rounds, the rate limit cannot be what keeps Light silent;
        // that leaves the switch.
        clock().Advance(0.5);
        vibration->Light();
        vibration->Failure();
    }
    EXPECT_TRUE(Haptics::Played().empty());

    world().Destroy(vibration->GetObject());
    // Completes the destruction before a second service is made, which then reads the stored 0.
    world().Step();
    vibration = &MakeService();
    EXPECT_FALSE(vibration->IsActive().Value());
    // Switching back on takes effect at once, without another restart.
    vibration->IsActive().SetValue(true);
    clock().Advance(0.5);
    vibration->Heavy();
    EXPECT_EQ(Haptics::Played(), (std::vector<HapticPattern>{HapticPattern::Heavy}));
}

} // namespace
