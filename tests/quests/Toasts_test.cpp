// Floating toasts and the welcome hint.
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/WorldText.h"
#include "foundation/Locator.h"
#include "foundation/PrefabPool.h"
#include "quests/ServiceToastSystem.h"
#include "tests/common/TestWorld.h"

namespace {

using namespace game;

// Builds the toast system and its label from templates written as text, so the tests don't depend
// on the game's own assets. The label template is also the key to the pool in which the tests look
// for the labels.
class ToastTest : public engine::testing::TestWorld {
protected:
    ToastTest() {
        auto& assets = engine::AssetDatabase::Get();
        assets.ForgetTemplates();
        // The system's prefab field below names this template by its path, so the two strings must
        // stay the same.
        label = &assets.LoadTemplateText("templates/TestToast",
                                         R"({"name": "Toast", "components": [{"WorldText": {}}]})");
        engine::Object& tpl = assets.LoadTemplateText(
            "templates/TestToasts",
            R"({"name": "Toasts", "components": [{"ServiceToastSystem": {"prefab": {"template": "templates/TestToast"}}}]})");
        toasts = world().Instantiate(tpl).GetComponent<ServiceToastSystem>();
    }
    ~ToastTest() override { engine::AssetDatabase::Get().ForgetTemplates(); }
    // The pool is chosen by the prefab component, so this reaches the one the system takes its
    // labels from. Its holder is the parent of the labels, and IdleCount tells how many are
    // waiting for use.
    PrefabPool<engine::WorldText>& Pool() {
        return PrefabPool<engine::WorldText>::Instance(*label->GetComponent<engine::WorldText>());
    }

    engine::Object* label = nullptr;
    ServiceToastSystem* toasts = nullptr;
};

TEST_F(ToastTest, AToastRisesOneUnitStaysAndFadesThenGoesBackToThePoolAfterOnePointSixSeconds) {
    ASSERT_EQ(Locator::Resolve<IToastSystem>(), toasts);
    toasts->Emit({2, 0, 3}, "+$25", {0.2f, 1.0f, 0.4f, 1.0f}, 0.8f);
    // Exactly one child, so child 0 below is certain to be this toast's label.
    ASSERT_EQ(Pool().Holder()->GetTransform().ChildCount(), 1u);
    engine::WorldText& text =
        *Pool().Holder()->GetTransform().GetChild(0)->GetObject().GetComponent<engine::WorldText>();
    EXPECT_EQ(text.text, "+$25");
    EXPECT_FLOAT_EQ(text.size, 0.8f);
    EXPECT_FLOAT_EQ(text.color.a, 0.0f) << "it pops up from nothing";

    StepSeconds(0.8); // risen and staying
    EXPECT_NEAR(text.GetTransform().Position().y, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(text.color.a, 1.0f);
    EXPECT_EQ(toasts->Showing(), 1);

    StepSeconds(0.75); // 1.55 s: fading, not yet returned
    EXPECT_GT(text.color.a, 0.0f);
    EXPECT_LT(text.color.a, 0.5f);
    EXPECT_EQ(Pool().IdleCount(), 0u);

    StepSeconds(0.1); // 1.65 s
    EXPECT_EQ(toasts->Showing(), 0);
    EXPECT_EQ(Pool().IdleCount(), 1u);
    EXPECT_FLOAT_EQ(text.color.a, 0.0f) << "it ends fully transparent";
    EXPECT_FALSE(text.GetObject().ActiveSelf());
}

// Three toasts overlap and need three labels. After 1.7 s all three are idle, so the fourth toast
// takes one of them and the holder still has three children.
TEST_F(ToastTest, ManyToastsAtOnceTakeALabelEachAndTheNextOnesReuseThem) {
    for (int i = 0; i < 3; ++i)
        toasts->Emit({float(i), 0, 0}, "MAX", {1, 0, 0, 1}, 0.6f);
    EXPECT_EQ(toasts->Showing(), 3);
    EXPECT_EQ(Pool().Holder()->GetTransform().ChildCount(), 3u);
    StepSeconds(1.7);
    EXPECT_EQ(Pool().IdleCount(), 3u);
    toasts->Emit({0, 0, 0}, "+$1", {1, 1, 1, 1}, 0.5f);
    EXPECT_EQ(Pool().Holder()->GetTransform().ChildCount(), 3u) << "no new label while one is idle";
}

// The system goes (its level unloads) `goneAt` seconds into a toast; the label lives in the
// persistent pool and must still come home.
class ToastEnd : public ToastTest, public ::testing::WithParamInterface<double> {};

TEST_P(ToastEnd, AToastOutlivingItsSystemStillEndsAndGoesBackToThePool) {
    toasts->Emit({2, 0, 3}, "+$25", {1, 1, 1, 1}, 0.8f);
    engine::WorldText& text =
        *Pool().Holder()->GetTransform().GetChild(0)->GetObject().GetComponent<engine::WorldText>();
    StepSeconds(GetParam());
    // The object is gone only after the next step, which is why the world is stepped before the
    // locator is asked.
    world().Destroy(toasts->GetObject());
    world().Step();
    EXPECT_EQ(Locator::Resolve<IToastSystem>(), nullptr);
    engine::Object& tpl = engine::AssetDatabase::Get().LoadTemplate("templates/TestToasts");
    // A new system starts while the old toast is still running. Its count must stay at 0 when that
    // toast ends, neither raised nor pushed below zero.
    ServiceToastSystem& next = *world().Instantiate(tpl).GetComponent<ServiceToastSystem>();
    // Long enough for the earliest case too: a toast left at 0.1 s still has 1.5 s to go.
    StepSeconds(1.7);
    EXPECT_EQ(Pool().IdleCount(), 1u);
    EXPECT_FALSE(text.GetObject().ActiveSelf());
    EXPECT_FLOAT_EQ(text.color.a, 0.0f);
    EXPECT_EQ(next.Showing(), 0) << "the old toast is not counted against the new system";
}

// One moment just after the start, one while the toast stays, and one shortly before its end at
// 1.6 s.
INSTANTIATE_TEST_SUITE_P(MidToast, ToastEnd, ::testing::Values(0.1, 0.8, 1.45));

class WelcomeTest : public engine::testing::TestWorld {
protected:
    // Returns a Ref, which turns false once the object is destroyed, so the tests can watch the
    // screen go without holding a dangling pointer.
    engine::Ref<engine::Object> MakeScreen() {
        engine::Object& o = Make("Welcome");
        o.AddComponent<ModelWelcomeScreen>();
        return &o;
    }
};

TEST_F(WelcomeTest, TheWelcomeScreenGoesOnTheFirstTouch) {
    engine::Ref<engine::Object> screen = MakeScreen();
    StepFrames(10);
    EXPECT_TRUE(screen) << "it waits for the player";
    // The touch is injected between frames, so the next single step is the first one that can see
    // it.
    engine::Input::InjectPointerDown(0, {200, 300});
    world().Step();
    EXPECT_FALSE(screen) << "removed in the frame of the touch";
    // The release comes when the screen is already gone and must do no harm; it also keeps the
    // pointer from staying down.
    engine::Input::InjectPointerUp(0, {200, 300});
    StepFrames(3);
    EXPECT_FALSE(screen);
}

TEST_F(WelcomeTest, TheWelcomeScreenGoesOnTheFirstKey) {
    engine::Ref<engine::Object> screen = MakeScreen();
    world().Step();
    engine::Input::InjectKeyDown(engine::KeyCode::Return);
    world().Step();
    EXPECT_FALSE(screen);
    // Releases the key so that it isn't still held when the next test starts.
    engine::Input::InjectKeyUp(engine::KeyCode::Return);
    world().Step();
}

TEST_F(WelcomeTest, AWelcomeScreenGoneBeforeAnyTouchIsNotTickedAgain) {
    engine::Ref<engine::Object> screen = MakeScreen();
    StepFrames(2);
    // Destroyed without any input, so the screen's own way of leaving never runs and its cleanup
    // has to come from the destruction.
    world().Destroy(*screen);
    world().Step();
    // This is the input the screen waits for, so a leftover subscription would act on it.
    engine::Input::InjectKeyDown(engine::KeyCode::Return);
    StepFrames(2); // a tick left subscribed would reach the freed screen
    engine::Input::InjectKeyUp(engine::KeyCode::Return);
    world().Step();
    EXPECT_FALSE(screen);
}

} // namespace
