#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestWorld.h"

namespace engine::testing {
namespace {

class AnimatorTest : public TestWorld {
protected:
    Animator& MakeAnimator() {
        Object& o = TestWorld::Make("Character");
        auto& a = o.AddComponent<Animator>();
        a.parameters = {{"Speed", AnimatorParameterType::Float, 0.25f},
                        {"Level", AnimatorParameterType::Int, 0, 2},
                        {"IsHolding", AnimatorParameterType::Bool},
                        {"TriggerIdle", AnimatorParameterType::Trigger}};
        return a;
    }
};

TEST_F(AnimatorTest, ParametersByKindAndName) {
    Animator& a = MakeAnimator();
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.25f);
    EXPECT_EQ(a.GetInteger("Level"), 2);
    a.SetFloat("Speed", 0.8f);
    a.SetInteger("Level", 5);
    a.SetBool("IsHolding", true);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.8f);
    EXPECT_EQ(a.GetInteger("Level"), 5);
    EXPECT_TRUE(a.GetBool("IsHolding"));

    // The declared list, in declaration order, with kinds.
    ASSERT_EQ(a.ParameterCount(), 4);
    EXPECT_EQ(a.Parameters()[3].name, "TriggerIdle");
    EXPECT_EQ(a.Parameters()[3].type, AnimatorParameterType::Trigger);
    EXPECT_TRUE(a.HasParameter("Level", AnimatorParameterType::Int));
    EXPECT_FALSE(a.HasParameter("Level", AnimatorParameterType::Float));

    // A parameter declared later starts at its default; redeclaring replaces it.
    a.AddParameter({"Zoom", AnimatorParameterType::Float, 1.5f});
    EXPECT_FLOAT_EQ(a.GetFloat("Zoom"), 1.5f);
    a.AddParameter({"Speed", AnimatorParameterType::Bool});
    EXPECT_EQ(a.ParameterCount(), 5);
    EXPECT_FALSE(a.GetBool("Speed"));

    // Wrong kind or unknown name: nothing happens, one warning per name.
    engine::testing::LogCapture log;
    a.SetFloat("Level", 3.0f);
    a.SetFloat("Level", 4.0f);
    a.SetTrigger("Nope");
    EXPECT_EQ(a.GetInteger("Level"), 5);
    EXPECT_EQ(log.Lines().size(), 2u);
}

// A trigger stays set until the animation update of its frame has read it; a reset before that
// cancels it.
TEST_F(AnimatorTest, TriggersLastUntilTheAnimationUpdate) {
    Animator& a = MakeAnimator();
    StepFrames(1);
    a.SetTrigger("TriggerIdle");
    EXPECT_TRUE(a.IsTriggerSet("TriggerIdle"));
    StepFrames(1);
    EXPECT_FALSE(a.IsTriggerSet("TriggerIdle"));
    a.SetTrigger("TriggerIdle");
    a.ResetTrigger("TriggerIdle");
    EXPECT_FALSE(a.IsTriggerSet("TriggerIdle"));
}

// A component that sets IK goals from the pass, and a late update that reads them.
struct Reach : Component {
    Reach() { EnableTicks(Tick::LateUpdate); }
    Animator* anim = nullptr;
    int passes = 0;
    float seenWeight = -1.0f;
    void OnIK(Animator& a) {
        ++passes;
        a.SetIKPosition(AvatarIKGoal::RightHand, {0, 1, 1});
        a.SetIKPositionWeight(AvatarIKGoal::RightHand, 0.2f * float(passes));
    }
    void OnLateUpdate() override { seenWeight = anim->GetIKPositionWeight(AvatarIKGoal::RightHand); }
};

TEST_F(AnimatorTest, IKPassRunsEveryFrameBeforeLateUpdates) {
    Animator& a = MakeAnimator();
    auto& reach = a.GetObject().AddComponent<Reach>();
    reach.anim = &a;
    a.AddIKPass(Animator::IKPass::Bind<&Reach::OnIK>(&reach));
    a.AddIKPass(Animator::IKPass::Bind<&Reach::OnIK>(&reach)); // once only
    StepFrames(2);
    EXPECT_EQ(reach.passes, 2);
    EXPECT_FLOAT_EQ(reach.seenWeight, 0.4f);
    StepFrames(5);
    EXPECT_FLOAT_EQ(a.GetIKPositionWeight(AvatarIKGoal::RightHand), 1.0f); // clamped
    a.RemoveIKPass(Animator::IKPass::Bind<&Reach::OnIK>(&reach));
    StepFrames(1);
    EXPECT_EQ(reach.passes, 7);
    auto names = world().HookNames(Phase::PreLateUpdate);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "Animators");
}

// An instance of a template keeps the parameters and their values but not the original's passes.
TEST_F(AnimatorTest, CopiesKeepValuesNotPasses) {
    Object& tmpl = world().CreateTemplate("Worker");
    auto& a = tmpl.AddComponent<Animator>();
    a.AddParameter({"Speed", AnimatorParameterType::Float});
    a.SetFloat("Speed", 0.6f);
    int passes = 0;
    auto* counter = &passes;
    a.AddIKPass([counter](Animator&) { ++*counter; });
    Object& copy = world().Instantiate(tmpl);
    StepFrames(1);
    EXPECT_FLOAT_EQ(copy.GetComponent<Animator>()->GetFloat("Speed"), 0.6f);
    EXPECT_EQ(passes, 0);
}

// Fully culled, a controller nobody sees does not animate.
TEST_F(AnimatorTest, CullCompletelyFreezesWhenUnseen) {
    Animator& a = MakeAnimator();
    a.SetFloat("Speed", 1.0f);
    StepFrames(3);
    const float phase = a.WalkPhase();
    EXPECT_GT(phase, 0.0f);
    a.cullingMode = AnimatorCullingMode::CullCompletely;
    a.SetVisible(false);
    StepFrames(3);
    EXPECT_EQ(a.WalkPhase(), phase);
    a.SetVisible(true);
    StepFrames(1);
    EXPECT_NE(a.WalkPhase(), phase);
}

} // namespace
} // namespace engine::testing
