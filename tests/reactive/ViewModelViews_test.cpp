/*
 * Checks that each view model carries its model value into the component it drives. Most cases are
 * rows of kRows: the fixture builds the row's components, steps the world once so that the view
 * binds and receives the present value, and then runs the row's checks. Within a row, SetValue
 * reaches the component during the call, so no further step is needed. The ViewModelEdges tests
 * cover what a row cannot express, such as states before the first step, expected errors and
 * copied objects.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/particles/ParticleEffect.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "reactive/VMCanvas.h"
#include "reactive/VMLabel.h"
#include "tests/reactive/ViewFixture.h"

// Lets the template text built by ViewFixture name "ModelViews" as a component.
GS_REGISTER_TYPE(test::ModelViews)

namespace {

using engine::Object;
using test::ModelViews;

const glm::vec4 kRed{1, 0, 0, 1};

// The rows compare sprite pointers, so loading a path has to give the same object that
// ViewModelRows added under it.
std::shared_ptr<engine::Sprite> SpriteAt(const char* path) {
    return engine::Resources::Load<engine::Sprite>(path);
}

// One view model: the components of its object (its own entry last), then what it does.
struct Row {
    // Also becomes the last part of the test name, so it must be unique in the table and hold only
    // characters that gtest allows there.
    const char* name;
    const char* components;
    // Called after the first step, so its opening checks see the value that was delivered on
    // binding.
    std::function<void(ModelViews& m, Object& view)> run;
};

class ViewModelRows : public test::ViewFixture, public ::testing::WithParamInterface<Row> {
protected:
    // The sprites must exist before Build runs, because rows name them by path in their component
    // text.
    ViewModelRows() {
        for (const char* path : {"Sprites/On", "Sprites/Off", "Sprites/Icon"}) {
            auto s = std::make_shared<engine::Sprite>();
            s->name = path;
            engine::Resources::Add(path, s);
        }
    }
};

TEST_P(ViewModelRows, DrivesItsComponentFromTheModelValue) {
    Object& view = Build(GetParam().components);
    world().Step(); // the start step binds and delivers the present value
    GetParam().run(*model, view);
}

// Throws because gtest's ASSERT macros work only in functions returning void. The exception ends
// the running test as a failure instead of letting it use a null pointer.
template <class C>
C& Get(Object& o) {
    C* c = o.GetComponent<C>();
    if (!c) throw std::logic_error("missing component");
    return *c;
}

// Flag starts false and Amount starts at 0, so checks made before any SetValue test the first
// delivery, and those after it test later changes.
const Row kRows[] = {
    {"VMLayoutGroupEnabled", R"({"LayoutGroup": {}}, {"VMLayoutGroupEnabled": {"property": "Flag"}})",
     [](ModelViews& m, Object& v) {
         EXPECT_FALSE(Get<engine::LayoutGroup>(v).Enabled());
         m.Flag.SetValue(true);
         EXPECT_TRUE(Get<engine::LayoutGroup>(v).Enabled());
     }},
    {"VMScrollRectEnabled", R"({"ScrollView": {}}, {"VMScrollRectEnabled": {"property": "Flag"}})",
     [](ModelViews& m, Object& v) {
         EXPECT_FALSE(Get<engine::ScrollView>(v).Enabled());
         m.Flag.SetValue(true);
         EXPECT_TRUE(Get<engine::ScrollView>(v).Enabled());
     }},
    {"VMLabelMask", R"({"Text": {}}, {"VMLabel": {"property": "Label", "mask": "x{0}"}})",
     [](ModelViews& m, Object& v) {
         m.Label.SetValue("5");
         EXPECT_EQ(Get<engine::Text>(v).text, "x5");
     }},
    {"VMLabelDefaultMask", R"({"Text": {"text": "old"}}, {"VMLabel": {"property": "Label"}})",
     [](ModelViews& m, Object& v) {
         // The old text is replaced although Label was never set, because its empty start value is
         // delivered as well.
         EXPECT_EQ(Get<engine::Text>(v).text, "") << "the present value arrives at start";
         // Braces inside the value are plain text: "{1}" comes through unchanged.
         m.Label.SetValue("12 {1}");
         EXPECT_EQ(Get<engine::Text>(v).text, "12 {1}");
         // Every "{0}" in the mask is replaced, not just the first.
         EXPECT_EQ(game::VMLabel::Format("{0} of {0}", "3"), "3 of 3");
     }},
    {"VMLabelColor", R"({"Text": {}}, {"VMLabelColor": {"property": "Tint"}})",
     [](ModelViews& m, Object& v) {
         m.Tint.SetValue(kRed);
         EXPECT_EQ(Get<engine::Text>(v).color, kRed);
     }},
    {"VMImageColor", R"({"Image": {}}, {"VMImageColor": {"property": "Tint"}})",
     [](ModelViews& m, Object& v) {
         m.Tint.SetValue(kRed);
         EXPECT_EQ(Get<engine::Image>(v).color, kRed);
     }},
    {"VMImageColorGradient",
     R"({"Image": {}}, {"VMImageColorGradient": {"property": "Amount",
         "gradient": {"colorKeys": [[0, 0, 0, 0], [1, 1, 1, 1]], "alphaKeys": [[0, 1]]}}})",
     [](ModelViews& m, Object& v) {
         // A colour key is a position followed by red, green and blue. Half way from black at 0 to
         // white at 1 gives 0.5 in each channel, and the single alpha key holds alpha at 1
         // throughout.
         m.Amount.SetValue(0.5f);
         EXPECT_EQ(Get<engine::Image>(v).color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
     }},
    {"VMImageContent", R"({"Image": {}}, {"VMImageContent": {"property": "Icon"}})",
     [](ModelViews& m, Object& v) {
         m.Icon.SetValue(SpriteAt("Sprites/Icon"));
         EXPECT_EQ(Get<engine::Image>(v).sprite, SpriteAt("Sprites/Icon"));
     }},
    {"VMImageFill", R"({"Image": {}}, {"VMImageFill": {"property": "Amount"}})",
     [](ModelViews& m, Object& v) {
         EXPECT_FLOAT_EQ(Get<engine::Image>(v).fillAmount, 0.0f);
         m.Amount.SetValue(0.25f);
         EXPECT_FLOAT_EQ(Get<engine::Image>(v).fillAmount, 0.25f);
         // Values above the range are clamped, so 3.0 fills the image to 1.0.
         m.Amount.SetValue(3.0f);
         EXPECT_FLOAT_EQ(Get<engine::Image>(v).fillAmount, 1.0f);
     }},
    {"VMImageToggle",
     R"({"Image": {}}, {"VMImageToggle": {"property": "Flag", "onTrue": "Sprites/On", "onFalse": "Sprites/Off"}})",
     [](ModelViews& m, Object& v) {
         // The start value false already selects the "onFalse" sprite, before the model changes.
         EXPECT_EQ(Get<engine::Image>(v).sprite, SpriteAt("Sprites/Off"));
         m.Flag.SetValue(true);
         EXPECT_EQ(Get<engine::Image>(v).sprite, SpriteAt("Sprites/On"));
     }},
    {"VMSpriteColor", R"({"SpriteRenderer": {}}, {"VMSpriteColor": {"property": "Tint"}})",
     [](ModelViews& m, Object& v) {
         m.Tint.SetValue(kRed);
         EXPECT_EQ(Get<engine::SpriteRenderer>(v).color, kRed);
     }},
    {"VMSpriteRendererColorGradient",
     R"({"SpriteRenderer": {}}, {"VMSpriteRendererColorGradient": {"property": "Amount",
         "gradient": {"colorKeys": [[0, 1, 0, 0], [1, 0, 0, 1]]}}})",
     [](ModelViews& m, Object& v) {
         // Amount is 0 at start, which selects the first key, red. With no alpha keys given, alpha
         // comes out as 1.
         EXPECT_EQ(Get<engine::SpriteRenderer>(v).color, kRed);
         m.Amount.SetValue(1.0f);
         EXPECT_EQ(Get<engine::SpriteRenderer>(v).color, glm::vec4(0, 0, 1, 1));
     }},
    {"VMSpriteRendererContent",
     R"({"SpriteRenderer": {}}, {"VMSpriteRendererContent": {"property": "Icon"}})",
     [](ModelViews& m, Object& v) {
         m.Icon.SetValue(SpriteAt("Sprites/Icon"));
         EXPECT_EQ(Get<engine::SpriteRenderer>(v).sprite, SpriteAt("Sprites/Icon"));
     }},
    {"VMSpriteRendererToggle",
     R"({"SpriteRenderer": {}},
        {"VMSpriteRendererToggle": {"property": "Flag", "onTrue": "Sprites/On", "onFalse": "Sprites/Off"}})",
     [](ModelViews& m, Object& v) {
         EXPECT_EQ(Get<engine::SpriteRenderer>(v).sprite, SpriteAt("Sprites/Off"));
         m.Flag.SetValue(true);
         EXPECT_EQ(Get<engine::SpriteRenderer>(v).sprite, SpriteAt("Sprites/On"));
     }},
    {"VMParticleActive", R"({"ParticleEffect": {"loop": true}}, {"VMParticleActive": {"property": "Flag"}})",
     [](ModelViews& m, Object& v) {
         // Looping keeps the effect from ending by itself, so IsPlaying reflects what the view
         // model did.
         EXPECT_FALSE(Get<engine::ParticleEffect>(v).IsPlaying());
         m.Flag.SetValue(true);
         EXPECT_TRUE(Get<engine::ParticleEffect>(v).IsPlaying());
         m.Flag.SetValue(false);
         EXPECT_FALSE(Get<engine::ParticleEffect>(v).IsPlaying());
     }},
    {"VMParticleActiveInverted",
     R"({"ParticleEffect": {"loop": true}}, {"VMParticleActive": {"property": "Flag", "invert": true}})",
     [](ModelViews& m, Object& v) {
         // With "invert" set, the start value false is what makes the effect play.
         EXPECT_TRUE(Get<engine::ParticleEffect>(v).IsPlaying());
         m.Flag.SetValue(true);
         EXPECT_FALSE(Get<engine::ParticleEffect>(v).IsPlaying());
     }},
    {"VMParticleActiveFloat",
     R"({"ParticleEffect": {"loop": true}},
        {"VMParticleActiveFloat": {"property": "Amount", "mode": "Min", "condition": 0.5}})",
     [](ModelViews& m, Object& v) {
         auto& fx = Get<engine::ParticleEffect>(v);
         // In mode "Min" with a condition of 0.5, the amounts 0 and 0.4 leave the effect stopped,
         // while 0.6 and 0.7 let it play.
         EXPECT_FALSE(fx.IsPlaying());
         m.Amount.SetValue(0.6f);
         EXPECT_TRUE(fx.IsPlaying());
         // Moves the effect to 0.5 s, so that a restart caused by the next value would show as an
         // elapsed time back at zero.
         fx.Simulate(0.5f);
         m.Amount.SetValue(0.7f);
         EXPECT_FLOAT_EQ(fx.Elapsed(), 0.5f) << "a playing effect is not restarted";
         m.Amount.SetValue(0.4f);
         EXPECT_FALSE(fx.IsPlaying());
     }},
    {"VMParticleColor", R"({"ParticleEffect": {}}, {"VMParticleColor": {"property": "Tint"}})",
     [](ModelViews& m, Object& v) {
         m.Tint.SetValue(kRed);
         EXPECT_EQ(Get<engine::ParticleEffect>(v).startColor, kRed);
     }},
    {"VMParticleGradient",
     R"({"ParticleEffect": {}}, {"VMParticleGradient": {"property": "Amount",
         "colorRange": {"colorKeys": [[0, 1, 1, 1], [1, 1, 0, 0]]}}})",
     [](ModelViews& m, Object& v) {
         m.Amount.SetValue(1.0f);
         EXPECT_EQ(Get<engine::ParticleEffect>(v).startColor, kRed);
     }},
    {"VMBlendShape",
     R"({"SkinnedMeshRenderer": {"blendShapes": [{"name": "A"}, {"name": "B"}]}},
        {"VMBlendShape": {"property": "Amount", "index": 1, "minValue": 10, "maxValue": 50}})",
     [](ModelViews& m, Object& v) {
         auto& r = Get<engine::SkinnedMeshRenderer>(v);
         // The weight runs from "minValue" to "maxValue": 10 + 0 × 40 = 10 at start, 10 + 0.5 × 40
         // = 30 next, and 2.0 counts as 1, which gives 50.
         EXPECT_FLOAT_EQ(r.GetBlendShapeWeight(1), 10.0f);
         m.Amount.SetValue(0.5f);
         EXPECT_FLOAT_EQ(r.GetBlendShapeWeight(1), 30.0f);
         m.Amount.SetValue(2.0f);
         EXPECT_FLOAT_EQ(r.GetBlendShapeWeight(1), 50.0f) << "the value is clamped to 0..1";
         // Only the shape chosen by "index" may change.
         EXPECT_FLOAT_EQ(r.GetBlendShapeWeight(0), 0.0f);
     }},
    {"VMMesh", R"({"MeshFilter": {}}, {"VMMesh": {"property": "Shape"}})",
     [](ModelViews& m, Object& v) {
         auto mesh = std::make_shared<engine::Mesh>();
         mesh->kind = engine::MeshKind::Cone;
         m.Shape.SetValue(mesh);
         // Both are checked because the filter exposes the mesh object and a kind of its own, and
         // the two have to agree.
         EXPECT_EQ(Get<engine::MeshFilter>(v).SharedMesh(), mesh);
         EXPECT_EQ(Get<engine::MeshFilter>(v).kind, engine::MeshKind::Cone);
     }},
    {"VMSkinnedMesh", R"({"SkinnedMeshRenderer": {}}, {"VMSkinnedMesh": {"property": "Shape"}})",
     [](ModelViews& m, Object& v) {
         auto mesh = std::make_shared<engine::Mesh>();
         mesh->kind = engine::MeshKind::Capsule;
         m.Shape.SetValue(mesh);
         EXPECT_EQ(Get<engine::SkinnedMeshRenderer>(v).kind, engine::MeshKind::Capsule);
     }},
    {"VMMeshMaterial",
     R"({"MeshFilter": {}}, {"MeshRenderer": {}}, {"VMMeshMaterial": {"property": "Paint"}})",
     [](ModelViews& m, Object& v) {
         auto paint = std::make_shared<engine::Material>();
         paint->color = kRed;
         m.Paint.SetValue(paint);
         // The entry names no material number, and the new material shows up at number 0.
         EXPECT_EQ(Get<engine::MeshRenderer>(v).MaterialColor(0), kRed);
     }},
    {"VMSkinnedMaterial", R"({"SkinnedMeshRenderer": {}}, {"VMSkinnedMaterial": {"property": "Paint"}})",
     [](ModelViews& m, Object& v) {
         auto paint = std::make_shared<engine::Material>();
         paint->color = kRed;
         m.Paint.SetValue(paint);
         EXPECT_EQ(Get<engine::SkinnedMeshRenderer>(v).MaterialColor(0), kRed);
     }},
    {"VMMeshColor",
     R"({"MeshFilter": {}}, {"MeshRenderer": {"materials": [[1, 1, 1], [1, 1, 1]]}},
        {"VMMeshColor": {"property": "Tint", "matIndex": 1}})",
     [](ModelViews& m, Object& v) {
         // Both materials start white and numbers count from 0, so "matIndex" 1 means the second
         // one.
         m.Tint.SetValue(kRed);
         EXPECT_EQ(Get<engine::MeshRenderer>(v).MaterialColor(1), kRed);
         EXPECT_EQ(Get<engine::MeshRenderer>(v).MaterialColor(0), glm::vec4(1)) << "only its own number";
     }},
    {"VMSkinnedMeshColor",
     R"({"SkinnedMeshRenderer": {"materials": [[1, 1, 1], [1, 1, 1]]}},
        {"VMSkinnedMeshColor": {"property": "Tint", "matIndex": 1}})",
     [](ModelViews& m, Object& v) {
         m.Tint.SetValue(kRed);
         EXPECT_EQ(Get<engine::SkinnedMeshRenderer>(v).MaterialColor(1), kRed);
     }},
    {"VMAnimatorBindBool",
     R"({"Animator": {"parameters": [{"name": "IsHolding", "type": "Bool"}]}},
        {"VMAnimatorBindBool": {"property": "Flag", "parameter": "IsHolding"}})",
     [](ModelViews& m, Object& v) {
         m.Flag.SetValue(true);
         EXPECT_TRUE(Get<engine::Animator>(v).GetBool("IsHolding"));
     }},
    {"VMAnimatorBindFloat",
     R"({"Animator": {"parameters": [{"name": "Speed"}]}},
        {"VMAnimatorBindFloat": {"property": "Amount", "parameter": "Speed"}})",
     [](ModelViews& m, Object& v) {
         // The parameter is declared without a type, which makes it a float.
         m.Amount.SetValue(0.75f);
         EXPECT_FLOAT_EQ(Get<engine::Animator>(v).GetFloat("Speed"), 0.75f);
     }},
    {"VMAnimatorBindInteger",
     R"({"Animator": {"parameters": [{"name": "Level", "type": "Int"}]}},
        {"VMAnimatorBindInteger": {"property": "Count", "parameter": "Level"}})",
     [](ModelViews& m, Object& v) {
         m.Count.SetValue(4);
         EXPECT_EQ(Get<engine::Animator>(v).GetInteger("Level"), 4);
     }},
    {"VMAnimatorBindTrigger",
     R"({"Animator": {"parameters": [{"name": "Jump", "type": "Trigger"}]}},
        {"VMAnimatorBindTrigger": {"property": "Ping", "parameter": "Jump"}})",
     [](ModelViews& m, Object& v) {
         EXPECT_FALSE(Get<engine::Animator>(v).IsTriggerSet("Jump")) << "no call on subscription";
         m.Ping.Invoke();
         // Checked before another step, because an animation update would clear the trigger.
         EXPECT_TRUE(Get<engine::Animator>(v).IsTriggerSet("Jump"));
     }},
};

// Names the tests after their rows; without this function gtest would number them, and a failure
// would not tell which view model broke.
INSTANTIATE_TEST_SUITE_P(ViewModels, ViewModelRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

// Holds the tests that need their own build or step order, whereas a row's checks always begin
// after one step.
class ViewModelEdges : public test::ViewFixture {};

TEST_F(ViewModelEdges, VMCanvasStartsHiddenAndSwitchesEverythingWithTheCanvas) {
    Object& view = Build(R"({"Canvas": {}}, {"CanvasScaler": {}}, {"UiRaycaster": {}},
                            {"VMCanvas": {"property": "Flag"}})");
    auto& canvas = Get<engine::Canvas>(view);
    // Taken before the first step, so the group must already be there as soon as the object is
    // created.
    auto* group = view.GetComponent<engine::CanvasGroup>();
    ASSERT_TRUE(group) << "a group is added when missing";
    auto& scaler = Get<engine::CanvasScaler>(view);
    auto& raycaster = Get<engine::UiRaycaster>(view);
    // Reads the four states afresh on each call, in the order canvas, group, scaler, raycaster, so
    // that one comparison covers them all.
    auto enabled = [&] {
        return std::vector<bool>{canvas.Enabled(), group->Enabled(), scaler.Enabled(), raycaster.Enabled()};
    };
    EXPECT_EQ(enabled(), std::vector<bool>(4, false)) << "hidden from creation, before any value";
    world().Step();
    EXPECT_EQ(enabled(), std::vector<bool>(4, false));
    model->Flag.SetValue(true);
    EXPECT_EQ(enabled(), std::vector<bool>(4, true));
    // A value equal to the canvas's state changes nothing, even where the others differ.
    scaler.SetEnabled(false);
    model->Flag.Touch();
    EXPECT_FALSE(scaler.Enabled());
    model->Flag.SetValue(false);
    EXPECT_EQ(enabled(), std::vector<bool>(4, false));
}

TEST_F(ViewModelEdges, VMCanvasWithoutScalerOrRaycasterSwitchesTheRest) {
    Object& view =
        Build(R"({"Canvas": {}}, {"CanvasGroup": {"alpha": 0.5}}, {"VMCanvas": {"property": "Flag"}})");
    world().Step();
    model->Flag.SetValue(true);
    EXPECT_TRUE(Get<engine::Canvas>(view).Enabled());
    EXPECT_TRUE(Get<engine::CanvasGroup>(view).Enabled());
    // An alpha of 0.5 marks the group that came from the data; a group added in its place would
    // not be expected to carry it.
    EXPECT_FLOAT_EQ(Get<engine::CanvasGroup>(view).alpha, 0.5f) << "its own group is kept";
}

// The colour view models of mesh renderers refuse a material number beyond the renderer's
// materials on every value: the start step's error is logged, later ones reach the setter.
TEST_F(ViewModelEdges, MeshColorIndexBeyondTheMaterialsIsAnErrorOnEveryValue) {
    // Each renderer has a single material. The first entry asks for number 1, one past the end,
    // and the second for -1, so both ends of the range are covered.
    for (const char* components : {R"({"MeshFilter": {}}, {"MeshRenderer": {"materials": [[1, 1, 1]]}},
             {"VMMeshColor": {"property": "Tint", "matIndex": 1}})",
                                   R"({"SkinnedMeshRenderer": {"materials": [[1, 1, 1]]}},
             {"VMSkinnedMeshColor": {"property": "Tint", "matIndex": -1}})"}) {
        SCOPED_TRACE(components);
        test::LogCapture log;
        Object& view = Build(components);
        world().Step();
        // The white start value of Tint is delivered during the step, where the exception ends as
        // one logged error. A later SetValue runs the view inside the call, so the caller gets the
        // exception itself.
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
        EXPECT_THROW(model->Tint.SetValue(kRed), std::out_of_range);
        // Green differs from both the white start and the refused red, so it raises an event
        // whichever of them the observable holds now.
        EXPECT_THROW(model->Tint.SetValue(glm::vec4(0, 1, 0, 1)), std::out_of_range);
        // The one material that exists must keep its colour; a refused number must not fall back
        // to material 0.
        EXPECT_EQ(view.GetComponent<engine::ARenderer>()->MaterialColor(0), glm::vec4(1));
    }
}

TEST_F(ViewModelEdges, ACopyOfABoundViewModelBindsToItsOwnModel) {
    Object& first = Build(R"({"Image": {}}, {"VMImageFill": {"property": "Amount"}})");
    // Saved so that the two models stay easy to tell apart once the copy has one of its own.
    ModelViews* firstModel = model;
    world().Step(); // the original has found its model and member
    // Copying after the step matters: the view being copied is already bound, and a copy that kept
    // this binding would listen to the first model.
    Object& copy = world().Instantiate(first.GetTransform().Parent()->GetObject());
    ModelViews* copyModel = copy.GetComponent<ModelViews>();
    world().Step();
    // The copy is set first and the original second, with different values. A copy still tied to
    // the first model would end at 0.25 instead of 0.5.
    copyModel->Amount.SetValue(0.5f);
    firstModel->Amount.SetValue(0.25f);
    EXPECT_FLOAT_EQ(Get<engine::Image>(copy.GetTransform().Find("View")->GetObject()).fillAmount, 0.5f);
    EXPECT_FLOAT_EQ(Get<engine::Image>(first).fillAmount, 0.25f);
    // One subscriber on each model shows that the copy neither added itself to the first model nor
    // bound twice to its own.
    EXPECT_EQ(copyModel->Amount.SubscriberCount(), 1u);
    EXPECT_EQ(firstModel->Amount.SubscriberCount(), 1u);
}

} // namespace
