// The effect view models the level data uses: the zones' radial fill and the quest window's bounce.
#include <gtest/gtest.h>

#include "engine/particles/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/PrefabPool.h"
#include "tests/reactive/ViewFixture.h"
#include "tween/VMCanvasTranslate.h"
#include "tween/VMSpriteFill.h"
#include "tween/VMTweenBounce.h"
#include "tween/VMTweenBounceScaleRotate.h"
#include "tween/VMTweenClip.h"
#include "tween/VMTweenDrop.h"
#include "tween/VMTweenScale.h"
#include "tween/VMTweenTRS.h"
#include "tween/VMTweenToggleAngle.h"
#include "tween/VMTweenToggleScale.h"
#include "tween/VMTweenTranslate.h"

// Drives the tween view models through a stepping world and checks what they do to their object.
// Each test builds an object from JSON component text, steps the world once so that the view
// binds, then sets a model property or invokes Ping and reads transform, material, canvas or pool
// values as time advances. That first step has to come before Ping, which carries no value that a
// late binding could pick up. A parameterized suite at the end cuts running effects short, by
// destroying either the view alone or the parent it hangs under.
GS_REGISTER_TYPE(test::ModelViews)

namespace {

using EffectViews = test::ViewFixture;

TEST_F(EffectViews, SpriteFillTurnsTheValueIntoDegreesOfArcClampedAndOptionallyInverted) {
    // The arc is the value clamped to 0..1 times 360, and invert takes the value from 1 first:
    // 0.25 inverted gives 0.75 * 360 = 270. The 1.7 and -0.2 rows cover the clamp at both ends.
    struct Case {
        bool invert;
        float value, arc;
    } cases[] = {{false, 0.0f, 0.0f},  {false, 0.5f, 180.0f}, {false, 1.7f, 360.0f},
                 {false, -0.2f, 0.0f}, {true, 0.25f, 270.0f}, {true, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        // A new view per case, so the value checked arrives through the first binding and not
        // through a later change.
        engine::Object& view = Build(
            std::string(R"({"SpriteRenderer": {}}, {"VMSpriteFill": {"property": "Amount", "invert": )") +
            (c.invert ? "true" : "false") + "}}");
        model->Amount.SetValue(c.value);
        world().Step(); // binds in its start step, with the present value
        EXPECT_FLOAT_EQ(
            view.GetComponent<engine::SpriteRenderer>()->GetMaterialFloat(game::VMSpriteFill::kArcKey), c.arc)
            << "value " << c.value << (c.invert ? " inverted" : "");
    }
}

TEST_F(EffectViews, BounceSquashesOverThreeTenthsOfASecondAndEndsAtRest) {
    engine::Object& view = Build(R"({"VMTweenBounce": {"property": "Ping"}})");
    world().Step();
    model->Ping.Invoke();
    StepSeconds(0.15); // halfway: the strongest squash, 0.25
    const glm::vec3 mid = view.GetTransform().LocalScale();
    // Height is compared with the view's own Squash function, within a tolerance because the
    // frames need not land exactly on the peak. The two checks after it ask for a body that widens
    // as it flattens, equally in x and z.
    EXPECT_NEAR(mid.y, game::VMTweenBounce::Squash(0.25f).y, 0.02f);
    EXPECT_GT(mid.x, 1.05f);
    EXPECT_NEAR(mid.x, mid.z, 1e-6f);
    StepSeconds(0.3);
    // Exact equality is intended: the scale must return to 1 without a leftover from the last
    // frame.
    EXPECT_EQ(view.GetTransform().LocalScale(), glm::vec3(1.0f));

    // Destroyed while squashing: the tween ends quietly.
    model->Ping.Invoke();
    StepFrames(3);
    world().Destroy(view.GetTransform().Parent()->GetObject());
    // No expectation follows. The test passes if the frames after the destruction run through
    // without touching the object that is gone.
    StepSeconds(0.5);
}

TEST_F(EffectViews, ScaleFinishesThePreviousRunBeforeTheNextStartsFromTheBeginning) {
    // Two-number curves run from the first value to the second, and a single number holds the axis
    // constant. A straight line would put x at 1 + 2 * (0.1 / 0.3) = 1.67 after 0.1 s; the bounds
    // below are wide so that they do not pin the easing.
    engine::Object& view = Build(R"({"VMTweenScale": {"property": "Ping", "duration": 0.3,
        "xCurve": [1, 3], "yCurve": [1, 2], "zCurve": 1}})");
    world().Step();
    model->Ping.Invoke();
    StepSeconds(0.1);
    EXPECT_GT(view.GetTransform().LocalScale().x, 1.2f);
    EXPECT_LT(view.GetTransform().LocalScale().x, 2.9f);
    model->Ping.Invoke(); // the first run jumps to its end, the second starts at p = 0
    // Read before any step, so the end values 3 and 2 can only have been set inside Invoke.
    const glm::vec3 jumped = view.GetTransform().LocalScale();
    EXPECT_FLOAT_EQ(jumped.x, 3.0f);
    EXPECT_FLOAT_EQ(jumped.y, 2.0f);
    world().Step();
    // One frame into the second run x is back near 1. Had the new run carried on from the time of
    // the first, it would be well past 1.5.
    EXPECT_LT(view.GetTransform().LocalScale().x, 1.5f);
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(view.GetTransform().LocalScale().x, 3.0f);
}

TEST_F(EffectViews, TranslateAndTRSSetTheirCurvesValues) {
    // The keys are pairs of progress and value, with the top at progress 0.5. No duration is
    // given, so the test relies on a default that peaks near 0.15 s and is over by 0.45 s.
    engine::Object& hop = Build(
        R"({"VMTweenTranslate": {"property": "Ping", "yCurve": {"keys": [[0, 1], [0.5, 2], [1, 1]]}}})");
    world().Step();
    model->Ping.Invoke();
    StepSeconds(0.15);
    EXPECT_NEAR(hop.GetTransform().LocalPosition().y, 2.0f, 0.1f);
    StepSeconds(0.3);
    // The run ends on the curve's last key, y = 1, not on the position the object had before. The
    // axes without a curve stay at 0.
    EXPECT_EQ(hop.GetTransform().LocalPosition(), glm::vec3(0, 1, 0));

    engine::Object& trs = Build(R"({"VMTweenTRS": {"property": "Ping", "duration": 0.5, "xPos": [0, 2],
        "zRot": [0, 90], "xScale": [1, 0.5]}})");
    world().Step();
    model->Ping.Invoke();
    StepSeconds(0.6);
    EXPECT_EQ(trs.GetTransform().LocalPosition(), glm::vec3(2, 0, 0));
    EXPECT_NEAR(trs.GetTransform().LocalEulerAngles().z, 90.0f, 1e-3f);
    // Scale axes without a curve stay at 1, while position axes without one stay at 0.
    EXPECT_EQ(trs.GetTransform().LocalScale(), glm::vec3(0.5f, 1, 1));
    // A TRS run whose object goes inactive finishes at once.
    model->Ping.Invoke();
    // One frame into the new run moves x away from 2, so that finding 2 again below proves the run
    // was finished.
    world().Step();
    trs.SetActive(false);
    // No step in between: the end values must be in place when SetActive returns.
    EXPECT_EQ(trs.GetTransform().LocalPosition(), glm::vec3(2, 0, 0));
}

TEST_F(EffectViews, AClipIsSampledAtTheTweensElapsedTimeAndEndsAtItsLastValues) {
    // Track keys are in seconds up to the clip's length, unlike the 0..1 keys of the translate
    // curve above. At 0.25 s ScaleY is on its middle key, 2, and RotationZ is halfway from 0 to
    // 40, at 20.
    engine::Object& view = Build(R"({"VMTweenClip": {"property": "Ping", "clip": {"length": 0.5, "tracks": [
        {"property": "RotationZ", "curve": {"keys": [[0, 0], [0.5, 40]]}},
        {"property": "ScaleY", "curve": {"keys": [[0, 1], [0.25, 2], [0.5, 1]]}}]}}})");
    world().Step();
    model->Ping.Invoke();
    StepSeconds(0.25);
    EXPECT_NEAR(view.GetTransform().LocalScale().y, 2.0f, 0.1f);
    EXPECT_NEAR(view.GetTransform().LocalEulerAngles().z, 20.0f, 1.5f);
    model->Ping.Invoke(); // Forward samples the clip at its end first
    // Checked before the next step, since the new run then starts again from 0 degrees.
    EXPECT_NEAR(view.GetTransform().LocalEulerAngles().z, 40.0f, 1e-3f);
}

TEST_F(EffectViews, ToggleAngleStartsItsSecondTurnFromTheAngleReached) {
    engine::Object& view = Build(R"({"VMTweenToggleAngle": {"property": "Flag", "duration": 0.4,
        "onTrue": [0, 0, 90], "onFalse": [0, 0, 0]}})");
    world().Step(); // binds with false: turns towards 0, where it is
    model->Flag.SetValue(true);
    StepSeconds(0.1);
    const float halfway = view.GetTransform().LocalEulerAngles().z;
    // A quarter of the duration has passed, where a linear turn would be at 22.5 degrees. The
    // lower bound therefore expects an easing that starts fast, and the upper one leaves room
    // slightly beyond 90.
    EXPECT_GT(halfway, 30.0f);
    EXPECT_LT(halfway, 95.0f);
    model->Flag.SetValue(false);
    world().Step();
    // One frame into the new turn: from 90 it would still be above the angle reached minus 5.
    EXPECT_LT(view.GetTransform().LocalEulerAngles().z, halfway - 5.0f)
        << "from the angle reached, not from 90";
    // The lower bound rules out a jump straight to onFalse.
    EXPECT_GT(view.GetTransform().LocalEulerAngles().z, 40.0f);
    StepSeconds(0.5);
    EXPECT_NEAR(view.GetTransform().LocalEulerAngles().z, 0.0f, 1e-3f);
}

TEST_F(EffectViews, ToggleScaleGrowsToOnTrueWithAnOvershoot) {
    engine::Object& view = Build(
        R"({"VMTweenToggleScale": {"property": "Flag", "onTrue": [1, 1, 1], "onFalse": [0.5, 0.5, 0.5]}})");
    world().Step();
    // Binding with false already starts a run towards onFalse; it has to finish before the flag
    // changes, so that growth starts from 0.5.
    StepSeconds(0.4);
    EXPECT_EQ(view.GetTransform().LocalScale(), glm::vec3(0.5f));
    model->Flag.SetValue(true);
    // The overshoot lies between frames of rest, so the largest scale is collected frame by frame.
    // The 24 frames must also outlast the run, as the last check wants exactly 1.
    float most = 0.0f;
    for (int i = 0; i < 24; ++i) {
        world().Step();
        most = std::max(most, view.GetTransform().LocalScale().x);
    }
    EXPECT_GT(most, 1.0f) << "back-out overshoots";
    EXPECT_FLOAT_EQ(view.GetTransform().LocalScale().x, 1.0f);
}

TEST_F(EffectViews, RotatorTurnsAFixedStepPerFrameWhileItsFlagIsSet) {
    // The step is per frame and not per second: 10 frames at 2 degrees make 20.
    engine::Object& view = Build(R"({"VMToggleRotator": {"property": "Flag", "eulerStep": [0, 2, 0]}})");
    world().Step();
    StepFrames(10);
    EXPECT_NEAR(view.GetTransform().LocalEulerAngles().y, 0.0f, 1e-4f);
    model->Flag.SetValue(true);
    StepFrames(10);
    EXPECT_NEAR(view.GetTransform().LocalEulerAngles().y, 20.0f, 1e-2f);
    model->Flag.SetValue(false);
    StepFrames(10);
    // Clearing the flag stops the rotation where it is; nothing turns it back.
    EXPECT_NEAR(view.GetTransform().LocalEulerAngles().y, 20.0f, 1e-2f);
}

TEST_F(EffectViews, DropRisesTiltedFallsBackUprightAndLands) {
    engine::Object& view = Build(R"({"VMTweenDrop": {"property": "Ping"}})");
    world().Step();
    model->Ping.Invoke();
    EXPECT_EQ(view.GetTransform().LocalPosition(), glm::vec3(0, 2, 0)) << "raised at once";
    // At 1 s the object is still fully raised and tilted by 45 degrees at normal scale. The fall
    // and the return to upright fit in the 0.17 s that follow, and the squash comes only after
    // landing.
    StepSeconds(1.0);
    EXPECT_NEAR(view.GetTransform().LocalPosition().y, 2.0f, 1e-3f);
    EXPECT_NEAR(view.GetTransform().LocalEulerAngles().z, 45.0f, 0.5f);
    EXPECT_NEAR(view.GetTransform().LocalScale().x, 1.0f, 1e-3f);
    StepSeconds(0.17);
    EXPECT_NEAR(view.GetTransform().LocalPosition().y, 0.0f, 1e-3f);
    EXPECT_NEAR(view.GetTransform().LocalEulerAngles().z, 0.0f, 1e-2f);
    EXPECT_LT(view.GetTransform().LocalScale().y, 1.0f) << "then it squashes";
    StepSeconds(0.4);
    EXPECT_EQ(view.GetTransform().LocalScale(), glm::vec3(1.0f));
}

TEST_F(EffectViews, DropSignalledAgainMidDropStillLandsWhereItStood) {
    engine::Object& view = Build(R"({"VMTweenDrop": {"property": "Ping"}})");
    // A start away from the origin, so that landing at zero would be noticed.
    view.GetTransform().SetLocalPosition({1, 0.5f, 0});
    world().Step();
    model->Ping.Invoke();
    StepSeconds(0.5);
    // The object is in the air here. If this second signal took the current height as the ground,
    // the object would come down 2 too high, at y = 2.5.
    model->Ping.Invoke();
    StepSeconds(2.0);
    EXPECT_EQ(view.GetTransform().LocalPosition(), glm::vec3(1, 0.5f, 0));
    EXPECT_NEAR(view.GetTransform().LocalEulerAngles().z, 0.0f, 1e-2f);
}

TEST_F(EffectViews, ParticleOneShotPlaysAPooledEffectAtTheObject) {
    // Loaded under the same path that the view's fx entry names, so the view and the pool lookup
    // below refer to one template.
    engine::Object& fxTemplate = engine::AssetDatabase::Get().LoadTemplateText(
        "templates/TestBurst", R"({"name": "Burst", "components": [{"ParticleEffect": {"duration": 0.2}}]})");
    engine::Object& view =
        Build(R"({"VMParticleOneShot": {"property": "Ping", "fx": {"template": "templates/TestBurst"}}})");
    view.GetTransform().SetPosition({3, 1, 2});
    world().Step();
    model->Ping.Invoke();
    auto& pool = game::PrefabPool<engine::ParticleEffect>::Instance(
        *fxTemplate.GetComponent<engine::ParticleEffect>());
    // An assertion that stops the test, because the next statement dereferences the first child.
    ASSERT_EQ(pool.Holder()->GetTransform().ChildCount(), 1u);
    engine::ParticleEffect& fx =
        *pool.Holder()->GetTransform().GetChild(0)->GetObject().GetComponent<engine::ParticleEffect>();
    EXPECT_TRUE(fx.IsPlaying());
    EXPECT_EQ(fx.GetTransform().Position(), glm::vec3(3, 1, 2));
    StepSeconds(0.3);
    EXPECT_EQ(pool.IdleCount(), 1u) << "back in its pool after its duration";
}

TEST_F(EffectViews, CanvasTranslateSlidesThePanelInAndOutAndIgnoresARepeat) {
    engine::Object& view =
        Build(R"({"Canvas": {}}, {"VMCanvasTranslate": {"property": "Flag", "offscreen": [0, 900]}})");
    // The panel is added before the first step, so it exists when the view binds. It is this
    // child's rect that slides, while the canvas and the group sit on the view's own object.
    engine::Object& panel = Make("Panel", &view);
    engine::RectTransform& rect = panel.AddComponent<engine::RectTransform>();
    engine::Canvas& canvas = *view.GetComponent<engine::Canvas>();
    engine::CanvasGroup& group = *view.GetComponent<engine::CanvasGroup>();
    world().Step();
    // Binding with false hides the canvas within the first step, with no slide to wait for.
    EXPECT_FALSE(canvas.Enabled());
    model->Flag.SetValue(true);
    // Enabled before any step, as a slide on a disabled canvas would not be seen.
    EXPECT_TRUE(canvas.Enabled());
    StepSeconds(0.4);
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(0, 0));
    model->Flag.SetValue(false);
    StepSeconds(0.4);
    EXPECT_FALSE(canvas.Enabled());
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    model->Flag.SetValue(true); // slides in from offscreen, fading in from the hidden alpha
    StepSeconds(0.15);
    EXPECT_GT(rect.anchoredPosition.y, 100.0f) << "sliding in";
    EXPECT_LT(rect.anchoredPosition.y, 800.0f);
    const float alpha = group.alpha;
    EXPECT_GT(alpha, 0.2f);
    EXPECT_LT(alpha, 0.8f);
    model->Flag.SetValue(false); // during the show: its last step runs at once, then the hide
    StepFrames(1);
    // The interrupted show first puts the panel at 0, and the hide then starts from there. The
    // bound leaves room for an easing that pulls back a little before moving to 900.
    EXPECT_GT(rect.anchoredPosition.y, -50.0f);
    EXPECT_LT(group.alpha, 1.0f);
    StepSeconds(0.4);
    EXPECT_FALSE(canvas.Enabled());
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(0, 900));
    model->Flag.SetValue(true);
    StepSeconds(0.4);
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    model->Flag.Touch(); // true while shown: nothing
    world().Step();
    // If the repeat started the show again, the alpha would be fading in and below 1 after this
    // step.
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    EXPECT_TRUE(canvas.Enabled());
}

// Each view that runs a tween on its object, started and then cut off `after` seconds in.
struct ViewEnd {
    // Also becomes the test's name suffix, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char* name;
    const char* components;
    bool toggle; // started by Flag = true, else by Ping
    // A function pointer, because the rows have different component types; each row stores its own
    // instance of DestroyView.
    void (*destroyView)(engine::Object& view);
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; otherwise it
// would show the struct's raw bytes.
void PrintTo(const ViewEnd& c, std::ostream* os) {
    *os << c.name;
}

template <class T>
void DestroyView(engine::Object& view) {
    // Removes the component alone and leaves its object alive, so the transform can still be read.
    // T must be the type named in the row's component text, since the lookup result is
    // dereferenced unchecked.
    view.GetWorld().Destroy(*view.GetComponent<T>());
}

class EffectViewEnd : public test::ViewFixture, public ::testing::WithParamInterface<ViewEnd> {
protected:
    // Returns the view's object 0.1 s into its effect. A toggle row needs the flag to change after
    // binding with false, so the binding step comes first in both cases.
    engine::Object& Start() {
        engine::Object& view = Build(GetParam().components);
        world().Step();
        if (GetParam().toggle)
            model->Flag.SetValue(true);
        else
            model->Ping.Invoke();
        StepSeconds(0.1);
        return view;
    }
};

TEST_P(EffectViewEnd, AViewDestroyedMidEffectMovesItsObjectNoMore) {
    engine::Object& view = Start();
    GetParam().destroyView(view);
    // The pose is recorded after this step, so whatever the ending itself does to the object is
    // accepted. Only movement after that fails the test.
    world().Step();
    const engine::Transform& t = view.GetTransform();
    const glm::vec3 position = t.LocalPosition(), angles = t.LocalEulerAngles(), scale = t.LocalScale();
    // Longer than the longest effect in the table, so a tween still alive would have shown itself.
    StepSeconds(2.0);
    EXPECT_EQ(t.LocalPosition(), position);
    EXPECT_EQ(t.LocalEulerAngles(), angles);
    EXPECT_EQ(t.LocalScale(), scale);
}

TEST_P(EffectViewEnd, AViewWhoseLevelGoesMidEffectEndsQuietly) {
    engine::Object& view = Start();
    // Captured only from here on, so messages from building and starting the view do not count.
    // The tween runner swallows exceptions thrown by callbacks, so a failed step would not surface
    // as a throw.
    engine::testing::LogCapture log;
    // The view reference is dead after this, so the test looks at the log and no longer at the
    // transform.
    world().Destroy(view.GetTransform().Parent()->GetObject());
    StepSeconds(2.0); // under ASan: no step reaches the freed object
    EXPECT_EQ(log.Problems(), 0);
}

// One row per view. A new row needs component text that matches its DestroyView type, a run longer
// than the 0.1 s that Start lets pass, and the toggle value for the property it binds: true for
// Flag, false for Ping.
INSTANTIATE_TEST_SUITE_P(
    MidEffect, EffectViewEnd,
    ::testing::Values(
        ViewEnd{"Bounce", R"({"VMTweenBounce": {"property": "Ping"}})", false,
                DestroyView<game::VMTweenBounce>},
        ViewEnd{"Drop", R"({"VMTweenDrop": {"property": "Ping"}})", false, DestroyView<game::VMTweenDrop>},
        ViewEnd{"BounceScaleRotate", R"({"VMTweenBounceScaleRotate": {"property": "Ping"}})", false,
                DestroyView<game::VMTweenBounceScaleRotate>},
        ViewEnd{"Scale", R"({"VMTweenScale": {"property": "Ping", "duration": 0.5, "xCurve": [1, 3]}})",
                false, DestroyView<game::VMTweenScale>},
        ViewEnd{"Translate", R"({"VMTweenTranslate": {"property": "Ping", "yCurve": [0, 2]}})", false,
                DestroyView<game::VMTweenTranslate>},
        ViewEnd{"TRS", R"({"VMTweenTRS": {"property": "Ping", "duration": 0.5, "xPos": [0, 2]}})", false,
                DestroyView<game::VMTweenTRS>},
        ViewEnd{"Clip", R"({"VMTweenClip": {"property": "Ping", "clip": {"length": 0.5, "tracks": [
            {"property": "ScaleY", "curve": {"keys": [[0, 1], [0.5, 2]]}}]}}})",
                false, DestroyView<game::VMTweenClip>},
        ViewEnd{"ToggleScale",
                R"({"VMTweenToggleScale": {"property": "Flag", "onTrue": [2, 2, 2], "onFalse": [1, 1, 1]}})",
                true, DestroyView<game::VMTweenToggleScale>},
        ViewEnd{"ToggleAngle",
                R"({"VMTweenToggleAngle": {"property": "Flag", "duration": 0.5, "onTrue": [0, 0, 90]}})",
                true, DestroyView<game::VMTweenToggleAngle>}),
    [](const ::testing::TestParamInfo<ViewEnd>& info) { return info.param.name; });

} // namespace
