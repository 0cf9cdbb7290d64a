/*
 * Checks the components that feed an Animator from a model: one that pairs parameters with
 * observables by name and kind, and others that drive a single parameter, an IK goal or the look
 * direction. Build creates a walker with the model at the root, the Animator and the views under
 * test on "Body", and "Hand" as a target. The first world step binds and delivers the present
 * values; after that, tests change observables on `model` and read the result from Anim(). Bound
 * parameters follow within the SetValue call, while the IK weights and positions need further
 * steps.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "reactive/VMAnimator.h"
#include "tests/common/TestWorld.h"

namespace test {

// Paired with the parameters in Build to cover both outcomes: Speed, IsHolding and Hop agree in
// name and kind, Level and Jump in name only. Reaching and LookAt have no parameter and serve the
// IK tests.
struct ModelWalker : game::ModelBehaviour {
    // Not zero, so that the value delivered on binding is visible in the Animator.
    game::ObservableData<float> Speed{0.5f};
    game::ObservableData<float> Level; // a float named like an integer parameter
    game::ObservableData<int> Jump;    // an int named like a trigger
    game::ObservableData<bool> IsHolding;
    // Starts true, so that binding itself has to fire the trigger.
    game::ObservableData<bool> Hop{true};
    game::ObservableData<bool> Reaching;
    game::ObservableData<engine::Ref<engine::Object>> LookAt;

    // Views find observables by these strings, so they must match the "property" entries in the
    // test data and the Animator's parameter names.
    static void Describe(engine::TypeBuilder<ModelWalker>& t) {
        t.Base<game::ModelBehaviour>()
            .Member("Speed", &ModelWalker::Speed)
            .Member("Level", &ModelWalker::Level)
            .Member("Jump", &ModelWalker::Jump)
            .Member("IsHolding", &ModelWalker::IsHolding)
            .Member("Hop", &ModelWalker::Hop)
            .Member("Reaching", &ModelWalker::Reaching)
            .Member("LookAt", &ModelWalker::LookAt);
    }
};

} // namespace test

// Makes the type known by name, which Build relies on when its template text asks for a
// "ModelWalker" component.
GS_REGISTER_TYPE(test::ModelWalker)

namespace {

using engine::Animator;
using engine::Object;
using test::ModelWalker;

class VMAnimatorTest : public engine::testing::TestWorld {
protected:
    // Every Build uses the path "templates/Walker" with different text, so templates are forgotten
    // around each test to keep one test's text from reaching the next.
    VMAnimatorTest() { engine::AssetDatabase::Get().ForgetTemplates(); }
    ~VMAnimatorTest() override { engine::AssetDatabase::Get().ForgetTemplates(); }

    // A walker model with a body below it carrying the controller and `views`.
    Object& Build(const std::string& views) {
        // `views` is spliced in after the Animator entry, so it must hold at least one component
        // entry and no trailing comma. "Speed" names no type and serves as a float parameter.
        Object& tpl = engine::AssetDatabase::Get().LoadTemplateText("templates/Walker", R"({"name": "Walker",
            "components": [{"ModelWalker": {}}],
            "children": [{"name": "Body", "components": [
                {"Animator": {"parameters": [
                    {"name": "Speed"}, {"name": "Jump", "type": "Trigger"}, {"name": "Level", "type": "Int"},
                    {"name": "IsHolding", "type": "Bool"}, {"name": "Hop", "type": "Trigger"}]}}, )" +
                                                                                            views + R"(]},
                {"name": "Hand", "position": [1, 2, 3]}]})");
        Object& root = world().Instantiate(tpl);
        model = root.GetComponent<ModelWalker>();
        body = &root.GetTransform().Find("Body")->GetObject();
        hand = &root.GetTransform().Find("Hand")->GetObject();
        return root;
    }
    Animator& Anim() { return *body->GetComponent<Animator>(); }

    // These three are set by Build, null before it and not owned. They are not cleared on
    // destruction, so a test that destroys the walker or its model must not use them afterwards.
    ModelWalker* model = nullptr;
    Object* body = nullptr;
    Object* hand = nullptr;
};

TEST_F(VMAnimatorTest, BindsOnlyParametersWithAnObservableOfTheirNameAndKind) {
    Build(R"({"VMAnimator": {}}, {"VMAnimatorBindFloat": {"property": "Speed", "parameter": "Speed"}})");
    auto& binder = *body->GetComponent<game::VMAnimator>();
    // Triggers are cleared by the animation update that reads them; IK passes run before that.
    bool hopSeen = false;
    // Or-ing keeps a sighting once made, because the pass runs again on later updates, when the
    // trigger has been cleared.
    Anim().AddIKPass([seen = &hopSeen](Animator& a) { *seen = *seen || a.IsTriggerSet("Hop"); });
    EXPECT_EQ(Anim().cullingMode, engine::AnimatorCullingMode::AlwaysAnimate) << "until it starts";
    world().Step();
    EXPECT_EQ(Anim().cullingMode, engine::AnimatorCullingMode::CullCompletely);
    EXPECT_EQ(binder.BoundFloats(), 1u);
    EXPECT_EQ(binder.BoundInts(), 0u) << "Level is a float in the model";
    EXPECT_EQ(binder.BoundBools(), 1u);
    EXPECT_EQ(binder.BoundTriggers(), 1u) << "Hop only: Jump is an int in the model";
    EXPECT_EQ(model->Level.SubscriberCount(), 0u);
    EXPECT_EQ(model->Jump.SubscriberCount(), 0u);

    // Every bound parameter starts from the model's value; a trigger bound to true fires.
    EXPECT_FLOAT_EQ(Anim().GetFloat("Speed"), 0.5f);
    EXPECT_TRUE(hopSeen);
    // Hop is already true, and setting an equal value raises no event, so it has to pass through
    // false to fire again.
    model->Hop.SetValue(false);
    model->Hop.SetValue(true);
    // Read without a step in between, since an animation update would clear the trigger.
    EXPECT_TRUE(Anim().IsTriggerSet("Hop"));
    model->Hop.SetValue(false);
    EXPECT_FALSE(Anim().IsTriggerSet("Hop")) << "false resets it";
    model->Speed.SetValue(0.9f);
    model->IsHolding.SetValue(true);
    EXPECT_FLOAT_EQ(Anim().GetFloat("Speed"), 0.9f);
    EXPECT_TRUE(Anim().GetBool("IsHolding"));

    // One subscriber is VMAnimator and the other VMAnimatorBindFloat. Removing the first must
    // leave the second working, as the change to 0.2 shows.
    EXPECT_EQ(model->Speed.SubscriberCount(), 2u);
    world().Destroy(binder);
    world().Step();
    EXPECT_EQ(model->Speed.SubscriberCount(), 1u) << "the single-parameter view keeps its own";
    EXPECT_EQ(model->IsHolding.SubscriberCount(), 0u);
    EXPECT_EQ(model->Hop.SubscriberCount(), 0u);
    model->Speed.SetValue(0.2f);
    EXPECT_FLOAT_EQ(Anim().GetFloat("Speed"), 0.2f);
}

TEST_F(VMAnimatorTest, OutlivingItsModelItLetsGoSafely) {
    Object& root = Build(R"({"VMAnimator": {}})");
    world().Step();
    ASSERT_EQ(body->GetComponent<game::VMAnimator>()->BoundFloats(), 1u);
    // The order is the point: the observables die first, and the binder that had subscribed to
    // them is destroyed only afterwards with the root.
    world().Destroy(*model); // the model component alone
    world().Step();
    world().Destroy(root);
    world().Step(); // unbinding touches no freed observable
}

TEST_F(VMAnimatorTest, WithoutAModelNothingIsBound) {
    Object& lone = Make("Lone");
    auto& anim = lone.AddComponent<Animator>();
    // Without a parameter, a count of zero would prove nothing; with Speed present, it can only
    // come from the lack of a model.
    anim.AddParameter({"Speed"});
    auto& binder = lone.AddComponent<game::VMAnimator>();
    world().Step();
    EXPECT_EQ(binder.BoundFloats(), 0u);
    world().Destroy(lone);
    world().Step();
}

TEST_F(VMAnimatorTest, IKGoalBlendsOntoTheTargetWithinAFifthOfASecond) {
    Build(R"({"VMAnimatorIKGoal": {"property": "Reaching", "goal": "LeftHand", "target": {"ref": "Hand"}}})");
    const auto goal = engine::AvatarIKGoal::LeftHand;
    world().Step();
    EXPECT_FLOAT_EQ(Anim().GetIKPositionWeight(goal), 0.0f);
    model->Reaching.SetValue(true);
    StepFrames(6); // 0.1 s at 60 frames a second: half way
    EXPECT_NEAR(Anim().GetIKPositionWeight(goal), 0.5f, 1e-4f);
    // The root is given no position, so the hand's local position is its world position too.
    EXPECT_EQ(Anim().GetIKPosition(goal), glm::vec3(1, 2, 3));
    StepFrames(6);
    EXPECT_FLOAT_EQ(Anim().GetIKPositionWeight(goal), 1.0f);
    EXPECT_FLOAT_EQ(Anim().GetIKRotationWeight(goal), 1.0f);
    StepFrames(3);
    EXPECT_FLOAT_EQ(Anim().GetIKPositionWeight(goal), 1.0f) << "reached exactly, no overshoot";
    model->Reaching.SetValue(false);
    // Twelve frames of blending may leave a rounding remainder, hence the tolerance here and the
    // exact zero only after one more step.
    StepFrames(12);
    EXPECT_NEAR(Anim().GetIKPositionWeight(goal), 0.0f, 1e-6f);
    world().Step();
    EXPECT_EQ(Anim().GetIKPositionWeight(goal), 0.0f);
}

TEST_F(VMAnimatorTest, IKLookFollowsItsTargetSmoothlyAndLooksNowhereWithoutOne) {
    Build(R"({"VMAnimatorIKLook": {"property": "LookAt", "lookWeight": 0.6}})");
    auto& look = *body->GetComponent<game::VMAnimatorIKLook>();
    world().Step();
    EXPECT_FLOAT_EQ(Anim().LookAtWeight(), 0.0f);
    model->LookAt.SetValue(hand);
    world().Step();
    // One frame moves a sixtieth of the way from the start towards (1, 2, 3).
    EXPECT_NEAR(look.LookPosition().x, 1.0f / 60.0f, 1e-5f);
    // Even if a frame closes only a sixtieth of the remaining distance, 600 frames leave 3.74 ×
    // (59/60)^600, about 0.00016, which is within the tolerance.
    StepFrames(600);
    EXPECT_NEAR(glm::distance(look.LookPosition(), glm::vec3(1, 2, 3)), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Anim().LookAtWeight(), 0.6f);
    EXPECT_NEAR(glm::distance(Anim().LookAtPosition(), glm::vec3(1, 2, 3)), 0.0f, 1e-3f);
    // Losing the target drops the weight to 0 in a single step; unlike the goal weight, it does
    // not blend out.
    model->LookAt.SetValue(nullptr);
    world().Step();
    EXPECT_FLOAT_EQ(Anim().LookAtWeight(), 0.0f);
}

} // namespace
