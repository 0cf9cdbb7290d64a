// The bonus offer dialog.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "foundation/Locator.h"
#include "services/ModelUIOfferBonus.h"
#include "tests/common/FakeServices.h"
#include "tests/common/TestWorld.h"

namespace {

using namespace game;

// Player and dialog live on separate objects in one test world, so a test can destroy the dialog
// and still read what the player received.
class OfferBonusTest : public engine::testing::TestWorld {
protected:
    OfferBonusTest() {
        player = &Make("Player").AddComponent<game::testing::FakePlayer>();
        dialog = &Make("Offer").AddComponent<ModelUIOfferBonus>();
    }
    float TimeScale() { return world().GetTime().TimeScale(); }

    game::testing::FakePlayer* player = nullptr;
    ModelUIOfferBonus* dialog = nullptr;
};

TEST_F(OfferBonusTest, ShowPausesTheGameStopsTheAvatarAndOffersDismissAfterTheGracePeriod) {
    // The dialog registers itself as the service when its component is added; nothing in the
    // fixture does it.
    EXPECT_EQ(Locator::Resolve<IOfferBonus>(), dialog);
    EXPECT_EQ(dialog->GetObservableData<bool>("Visible"), &dialog->Visible);
    EXPECT_TRUE(dialog->GetAction<SignalClick>("BtnDismiss"));
    int accepted = 0;
    dialog->Show("Bonus", nullptr, "TAKE $50", [&] { ++accepted; });
    EXPECT_FLOAT_EQ(TimeScale(), 0.0f);
    EXPECT_TRUE(dialog->Visible.Value());
    EXPECT_EQ(dialog->LabelTitle.Value(), "Bonus");
    EXPECT_EQ(dialog->LabelButton.Value(), "TAKE $50");
    EXPECT_FALSE(dialog->DismissVisible.Value());

    // The joystick release comes some time after Show: none has been sent at 0.05 s (see the
    // BeforeTheAvatarStops case), one has by 0.15 s.
    StepSeconds(0.15); // real time runs on while paused
    ASSERT_EQ(player->states.size(), 1u);
    EXPECT_EQ(player->states[0].action, JoystickEvent::Release);
    EXPECT_EQ(player->states[0].value, glm::vec2(0.0f));
    StepSeconds(1.9); // 2.05 s
    EXPECT_FALSE(dialog->DismissVisible.Value()) << "hidden for the first 2.1 s";
    // 0.15 + 1.9 + 0.1 = 2.15 s, just past the 2.1 s grace period.
    StepSeconds(0.1);
    EXPECT_TRUE(dialog->DismissVisible.Value());
    EXPECT_FLOAT_EQ(TimeScale(), 0.0f) << "still paused until a button";

    dialog->BtnDismiss({});
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
    EXPECT_FALSE(dialog->Visible.Value());
    EXPECT_EQ(accepted, 0) << "dismissing runs no action";
}

TEST_F(OfferBonusTest, AcceptingEarlyResumesAndRunsTheActionWhileTheStepsStillRun) {
    int accepted = 0;
    dialog->Show("Bonus", nullptr, "TAKE", [&] { ++accepted; });
    StepSeconds(0.5);
    dialog->BtnAccept({});
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
    EXPECT_FALSE(dialog->Visible.Value());
    EXPECT_EQ(accepted, 1);
    // 0.5 + 2.0 = 2.5 s since Show, so the dismiss step has come due although the offer was
    // already accepted.
    StepSeconds(2.0);
    EXPECT_TRUE(dialog->DismissVisible.Value()) << "the pending step still ran, on the hidden dialog";
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
}

TEST_F(OfferBonusTest, ASecondShowReplacesTheOffer) {
    int first = 0, second = 0;
    dialog->Show("One", nullptr, "A", [&] { ++first; });
    StepSeconds(1.5);
    dialog->Show("Two", nullptr, "B", [&] { ++second; });
    EXPECT_EQ(dialog->LabelTitle.Value(), "Two");
    // 3.0 s after the first Show but 1.5 s after the second. If the first offer's steps were still
    // running, the button would appear here.
    StepSeconds(1.5); // the first offer's grace period is over, not the second's
    EXPECT_FALSE(dialog->DismissVisible.Value());
    // 1.5 + 0.7 = 2.2 s after the second Show.
    StepSeconds(0.7);
    EXPECT_TRUE(dialog->DismissVisible.Value());
    dialog->BtnAccept({});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// The dialog goes (its level unloads) `goneAt` seconds of real time after Show.
struct OfferEnd {
    const char* name;
    double goneAt;
    bool dismissedFirst;
    size_t avatarStops; // joystick releases sent in all
    float timeScaleAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OfferEnd; failures then print the case name instead of raw bytes.
void PrintTo(const OfferEnd& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one the fixture already has.
class OfferBonusEnd : public OfferBonusTest, public ::testing::WithParamInterface<OfferEnd> {};

TEST_P(OfferBonusEnd, AGoneDialogLeavesTheGameRunningAndItsStepsUndone) {
    const OfferEnd& c = GetParam();
    int accepted = 0;
    dialog->Show("Bonus", nullptr, "TAKE", [&] { ++accepted; });
    StepSeconds(c.goneAt);
    if (c.dismissedFirst) {
        dialog->BtnDismiss({});
        // Dismissing has put the scale back to 1. With 0.5 set afterwards, a teardown that resets
        // the scale again would show up as 1.
        world().GetTime().SetTimeScale(0.5f); // someone else's slow motion is not the dialog's to end
    }
    // From here on the dialog pointer must not be used; the checks below read the player, the
    // locator and locals.
    world().Destroy(dialog->GetObject());
    // Long enough for both the avatar stop and the 2.1 s step to have come due, had they outlived
    // the dialog.
    StepSeconds(3.0);
    EXPECT_FLOAT_EQ(TimeScale(), c.timeScaleAfter);
    EXPECT_EQ(player->states.size(), c.avatarStops);
    EXPECT_EQ(Locator::Resolve<IOfferBonus>(), nullptr);
    EXPECT_EQ(accepted, 0);
}

// Gone at 0.05 s, the dialog has sent no release; at 0.5 s it has sent one. The names become part
// of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(MidShow, OfferBonusEnd,
                         ::testing::Values(OfferEnd{"BeforeTheAvatarStops", 0.05, false, 0, 1.0f},
                                           OfferEnd{"BeforeTheDismissButton", 0.5, false, 1, 1.0f},
                                           OfferEnd{"AfterADismiss", 0.5, true, 1, 0.5f}),
                         [](const ::testing::TestParamInfo<OfferEnd>& info) { return info.param.name; });

} // namespace
