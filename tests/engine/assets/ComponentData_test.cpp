/*
 * Feeds JSON text to the asset database and checks what the engine's components hold afterwards.
 * One shared array of objects is loaded as a scene, where fields are compared with the text, and
 * as a template instantiated twice, where changing one copy must leave the other alone. Two more
 * tests cover the forms a curve field accepts and the errors raised for wrong values. The fixture
 * loads the sprite, mesh and material assets first, because the objects name them by path.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/particles/ParticleEffect.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "tests/engine/ui/UiFixture.h"

namespace fixture {

// A component with a single curve field, so the curve reader can be tested without any other
// component's rules. The JSON below calls it Curved, without its namespace.
struct Curved : engine::Component {
    engine::AnimationCurve curve;
    // The string is both the key read from the JSON and the name the load error must quote.
    static void Describe(engine::TypeBuilder<Curved>& t) { t.Field("curve", &Curved::curve); }
};

} // namespace fixture

GS_REGISTER_TYPE(fixture::Curved)

namespace {

using engine::AssetDatabase;
using engine::Object;

// One object per engine component type, and the assets they use.
constexpr const char* kAssets[][2] = {
    {"Sprites/Coin", R"({"Sprite": {"shape": "Circle", "color": "#FFD000", "glyph": "$",
                         "glyphColor": [0, 0, 0], "cornerRadius": 0.1}})"},
    {"Meshes/Wheel", R"({"Mesh": {"kind": "Cylinder", "size": [1, 0.3, 1], "center": [0, 0.5, 0]}})"},
    {"Materials/Fill", R"({"Material": {"color": [1, 0, 0], "floats": {"_Arc1": 90}}})"},
};

// A bare array, so one test can wrap it as a scene's objects and the other as a template's
// children. Root names must stay distinct, since the scene test looks them up by name. References
// such as Canvas/Volume/Fill start at an entry of this array and have to resolve even when the
// template adds a parent above.
constexpr const char* kObjects = R"([
    {"name": "Wheel", "components": [
        {"MeshFilter": {"mesh": "Meshes/Wheel", "size": [2, 0.3, 2]}},
        {"MeshRenderer": {"materials": [[1, 0, 0], "#00FF00"], "castShadow": false}}]},
    {"name": "Body", "components": [
        {"SkinnedMeshRenderer": {"kind": "Sphere", "materials": [[0, 0, 1]],
         "blendShapes": [{"name": "Dirty", "scale": [0.5, 0, 0], "offset": [0, 1, 0]}]}}]},
    {"name": "Coin", "components": [
        {"SpriteRenderer": {"sprite": "Sprites/Coin", "material": "Materials/Fill", "color": [1, 1, 1, 0.5],
         "size": [2, 1], "billboard": false, "flipX": true, "sortingOrder": 3}}]},
    {"name": "Path", "components": [
        {"LineRenderer": {"positions": [[0, 0, 0], [1, 0, 0], [1, 0, 1]], "useWorldSpace": false,
         "startWidth": 0.2, "endColor": "#0000FF", "alignment": "TransformZ"}}]},
    {"name": "Price", "components": [{"WorldText": {"text": "$5", "size": 0.8, "outline": false}}]},
    {"name": "Sun", "components": [{"Light": {"intensity": 0.7, "type": "Directional"}}]},
    {"name": "Camera", "components": [
        {"Camera": {"fieldOfView": 40, "cullingMask": ["Default", "Player"], "clearFlags": "SolidColor",
         "backgroundColor": "#102030", "depth": -1}}]},
    {"name": "Spark", "components": [
        {"ParticleEffect": {"duration": 2, "loop": true, "startColor": [1, 0.5, 0], "maxParticles": 8,
         "spreadAngle": 60}}]},
    {"name": "Worker", "components": [
        {"Animator": {"cullingMode": "CullCompletely", "pose": "None", "speed": 2,
         "parameters": [{"name": "Speed", "type": "Float", "defaultFloat": 0.5},
                        {"name": "Level", "type": "Int", "defaultInt": 2},
                        {"name": "IsHolding", "type": "Bool", "defaultBool": true},
                        {"name": "Jump", "type": "Trigger"}]}}]},
    {"name": "Canvas", "components": [
        {"Canvas": {"sortOrder": 4}},
        {"CanvasGroup": {"alpha": 0.5, "interactable": false}},
        {"CanvasScaler": {"referenceResolution": [360, 640], "matchWidthOrHeight": 1}},
        {"UiRaycaster": {}}],
     "children": [
        {"name": "Bar", "components": [
            {"RectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "anchoredPosition": [10, 20], "sizeDelta": [200, 40]}},
            {"Image": {"sprite": "Sprites/Coin", "color": "#FF000080", "fillMethod": "Horizontal",
             "fillAmount": 0.25, "fillOrigin": 1, "raycastTarget": false}}],
         "children": [
            {"name": "Label", "components": [
                {"RectTransform": {}},
                {"Text": {"text": "Level <sprite name=Coin>", "fontSize": 24, "bold": true,
                 "alignment": "MiddleCenter", "wrap": false}}]}]},
        {"name": "Volume", "components": [
            {"RectTransform": {"sizeDelta": [300, 40]}},
            {"Slider": {"value": 2.6, "maxValue": 10, "minValue": 0, "wholeNumbers": true,
             "direction": "RightToLeft", "fillRect": {"ref": "Canvas/Volume/Fill"},
             "handleRect": {"ref": "Canvas/Volume/Handle"}}}],
         "children": [{"name": "Fill", "components": [{"RectTransform": {}}]},
                      {"name": "Handle", "components": [{"RectTransform": {}}]}]},
        {"name": "List", "components": [
            {"RectTransform": {"sizeDelta": [300, 300]}},
            {"ScrollView": {"content": {"ref": "Canvas/List/Content"}, "inertia": false,
             "decelerationRate": 0.5}}],
         "children": [{"name": "Content", "components": [
            {"RectTransform": {}},
            {"LayoutGroup": {"direction": "Horizontal", "spacing": 8,
             "padding": {"left": 4, "top": 2}, "childAlignment": "LowerRight", "fitToContents": true}}]}]}]}
])";

// With a UI system, so layout passes run each frame.
class ComponentData : public engine::testing::UiFixture {
protected:
    // Drops templates left from earlier tests, then loads the assets under the paths the objects
    // use. This runs before each test body, so Meshes/Wheel or Materials/Fill can be resolved as
    // soon as an object names it.
    ComponentData() {
        AssetDatabase::Get().ForgetTemplates();
        for (const auto& [path, text] : kAssets)
            AssetDatabase::Get().LoadAssetText(path, text);
    }
    ~ComponentData() override { AssetDatabase::Get().ForgetTemplates(); }

    // Takes a path relative to the given root, so List/Content under the canvas goes down two
    // levels. The result is dereferenced without a check, which means the path must exist.
    static Object& Find(Object& root, const char* path) {
        return root.GetTransform().Find(path)->GetObject();
    }
};

TEST_F(ComponentData, ASceneSetsTheFieldsOfEveryEngineComponent) {
    engine::Scene& scene = world().CreateScene("Data", "Scenes/Data", 9);
    AssetDatabase::Get().LoadSceneText("Scenes/Data.json", std::string(R"({"objects": )") + kObjects + "}",
                                       scene);
    std::map<std::string, Object*> by;
    for (Object* o : scene.RootObjects())
        by[o->Name()] = o;
    // Stops the test if a root is missing or two share a name, because the lookups below use
    // operator[], which would insert a null pointer for an unknown name and then dereference it.
    ASSERT_EQ(by.size(), 10u);

    const auto& filter = *by["Wheel"]->GetComponent<engine::MeshFilter>();
    // The object's JSON gives no kind or center, so both can only come from Meshes/Wheel. The size
    // is in both places, 1 by 0.3 by 1 in the asset and 2 by 0.3 by 2 on the filter, and the
    // filter's must win.
    EXPECT_EQ(filter.kind, engine::MeshKind::Cylinder) << "from the mesh asset";
    EXPECT_EQ(filter.center, glm::vec3(0, 0.5f, 0));
    EXPECT_EQ(filter.size, glm::vec3(2, 0.3f, 2)) << "the field after the asset adjusts it";
    EXPECT_EQ(filter.SharedMesh(), engine::Resources::Load<engine::Mesh>("Meshes/Wheel"));
    const auto& mesh = *by["Wheel"]->GetComponent<engine::MeshRenderer>();
    ASSERT_EQ(mesh.materials.size(), 2u);
    // Neither material gives an alpha. The second, written as #00FF00, has to read as green with
    // alpha 1.
    EXPECT_EQ(mesh.MaterialColor(1), glm::vec4(0, 1, 0, 1));
    EXPECT_FALSE(mesh.castShadow);

    const auto& skinned = *by["Body"]->GetComponent<engine::SkinnedMeshRenderer>();
    EXPECT_EQ(skinned.kind, engine::MeshKind::Sphere);
    ASSERT_EQ(skinned.blendShapes.size(), 1u);
    EXPECT_EQ(skinned.blendShapes[0].name, "Dirty");
    EXPECT_EQ(skinned.blendShapes[0].offset, glm::vec3(0, 1, 0));

    const auto& sprite = *by["Coin"]->GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(sprite.sprite);
    EXPECT_EQ(sprite.sprite->shape, engine::SpriteShape::Circle);
    EXPECT_EQ(sprite.sprite->glyph, "$");
    EXPECT_FLOAT_EQ(sprite.sprite->cornerRadius, 0.1f);
    EXPECT_FLOAT_EQ(sprite.GetMaterialFloat("_Arc1"), 90.0f) << "the material's numbers";
    // The red comes from Materials/Fill. The renderer's own color, white at half alpha, is a
    // separate field and must not show up here.
    EXPECT_EQ(sprite.MaterialColor(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(sprite.size, glm::vec2(2, 1));
    EXPECT_TRUE(sprite.flipX);
    EXPECT_FALSE(sprite.billboard);
    EXPECT_EQ(sprite.sortingOrder, 3);

    const auto& line = *by["Path"]->GetComponent<engine::LineRenderer>();
    EXPECT_EQ(line.PositionCount(), 3);
    EXPECT_EQ(line.GetPosition(2), glm::vec3(1, 0, 1));
    EXPECT_EQ(line.alignment, engine::LineAlignment::TransformZ);
    EXPECT_EQ(line.endColor, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(by["Price"]->GetComponent<engine::WorldText>()->text, "$5");
    EXPECT_FLOAT_EQ(by["Sun"]->GetComponent<engine::Light>()->intensity, 0.7f);

    const auto& camera = *by["Camera"]->GetComponent<engine::Camera>();
    EXPECT_FLOAT_EQ(camera.fieldOfView, 40.0f);
    // The mask is written as layer names. Layer 0 is Default and is listed along with Player,
    // while Cars is not listed and must stay hidden.
    EXPECT_TRUE(camera.SeesLayer(0));
    EXPECT_TRUE(camera.SeesLayer(engine::Layers::NameToLayer("Player")));
    EXPECT_FALSE(camera.SeesLayer(engine::Layers::NameToLayer("Cars")));
    EXPECT_EQ(camera.clearFlags, engine::CameraClearFlags::SolidColor);

    const auto& spark = *by["Spark"]->GetComponent<engine::ParticleEffect>();
    EXPECT_FLOAT_EQ(spark.duration, 2.0f);
    EXPECT_TRUE(spark.loop);
    EXPECT_EQ(spark.maxParticles, 8);

    auto& animator = *by["Worker"]->GetComponent<engine::Animator>();
    // A parameter starts from the key that matches its type, such as defaultFloat for Speed. Jump
    // is a trigger and gives none, so only its presence and type are checked.
    ASSERT_EQ(animator.ParameterCount(), 4);
    EXPECT_TRUE(animator.HasParameter("Jump", engine::AnimatorParameterType::Trigger));
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 0.5f);
    EXPECT_EQ(animator.GetInteger("Level"), 2);
    EXPECT_TRUE(animator.GetBool("IsHolding"));
    EXPECT_EQ(animator.cullingMode, engine::AnimatorCullingMode::CullCompletely);

    Object& canvas = *by["Canvas"];
    EXPECT_EQ(canvas.GetComponent<engine::Canvas>()->sortOrder, 4);
    EXPECT_FALSE(canvas.GetComponent<engine::CanvasGroup>()->interactable);
    EXPECT_FLOAT_EQ(canvas.GetComponent<engine::Canvas>()->Scale(), 2.0f) << "1280 / 640, matched by height";
    EXPECT_TRUE(canvas.GetComponent<engine::UiRaycaster>());
    Object& bar = Find(canvas, "Bar");
    // The canvas scale of 2 is already applied. With anchors and pivot at zero, the near corner is
    // the position (10, 20) times 2, which is (20, 40). The size (200, 40) becomes (400, 80),
    // putting the far corner at (420, 120).
    EXPECT_EQ(bar.GetComponent<engine::RectTransform>()->Rect(), (engine::UiRect{{20, 40}, {420, 120}}));
    const auto& image = *bar.GetComponent<engine::Image>();
    EXPECT_EQ(image.fillMethod, engine::FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(image.fillAmount, 0.25f);
    EXPECT_FALSE(image.raycastTarget);
    EXPECT_EQ(image.sprite, engine::Resources::Load<engine::Sprite>("Sprites/Coin"));
    const auto& text = *Find(bar, "Label").GetComponent<engine::Text>();
    EXPECT_EQ(text.alignment, engine::TextAnchor::MiddleCenter);
    EXPECT_TRUE(text.bold);
    EXPECT_FALSE(text.raycastTarget) << "the text's own default";

    Object& volume = Find(canvas, "Volume");
    const auto& slider = *volume.GetComponent<engine::Slider>();
    // The file gives 2.6 before maxValue and wholeNumbers. It has to be limited to 0 to 10 and
    // rounded to 3 only once those are known, otherwise the result would depend on the order of
    // the keys.
    EXPECT_FLOAT_EQ(slider.Value(), 3.0f) << "set after the range and rounding, whatever the file's order";
    EXPECT_EQ(slider.direction, engine::SliderDirection::RightToLeft);
    EXPECT_EQ(slider.fillRect.Get(), Find(volume, "Fill").GetComponent<engine::RectTransform>());
    const auto& scroll = *Find(canvas, "List").GetComponent<engine::ScrollView>();
    EXPECT_EQ(scroll.content.Get(), Find(canvas, "List/Content").GetComponent<engine::RectTransform>());
    EXPECT_FALSE(scroll.inertia);
    const auto& layout = *Find(canvas, "List/Content").GetComponent<engine::LayoutGroup>();
    EXPECT_EQ(layout.direction, engine::LayoutAxis::Horizontal);
    EXPECT_FLOAT_EQ(layout.padding.left, 4.0f);
    // Only left and top are given in the padding, so the sides left out keep zero.
    EXPECT_FLOAT_EQ(layout.padding.right, 0.0f);
    EXPECT_EQ(layout.childAlignment, engine::TextAnchor::LowerRight);
}

// Template instances are copies: each keeps the fields and works on its own parts.
TEST_F(ComponentData, EveryComponentWorksInATemplateInstance) {
    Object& tpl = AssetDatabase::Get().LoadTemplateText(
        "templates/Everything", std::string(R"({"name": "Everything", "children": )") + kObjects + "}");
    // Two copies are needed to show independence: the test changes a, then checks that b still has
    // the template's values.
    Object& a = world().Instantiate(tpl);
    Object& b = world().Instantiate(tpl);
    world().Step();

    const auto& mesh = *Find(a, "Wheel").GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(mesh.materials, (std::vector<engine::Color>{{1, 0, 0, 1}, {0, 1, 0, 1}}));
    EXPECT_EQ(mesh.Filter(), Find(a, "Wheel").GetComponent<engine::MeshFilter>());
    EXPECT_EQ(mesh.Filter()->kind, engine::MeshKind::Cylinder);

    auto& skinned = *Find(a, "Body").GetComponent<engine::SkinnedMeshRenderer>();
    // A weight of 100 is the full shape, so the center moves by the whole offset of (0, 1, 0).
    // Copy b keeps weight 0 and stays at the origin.
    skinned.SetBlendShapeWeight(0, 100);
    EXPECT_EQ(skinned.BlendedCenter(), glm::vec3(0, 1, 0));
    EXPECT_EQ(Find(b, "Body").GetComponent<engine::SkinnedMeshRenderer>()->BlendedCenter(), glm::vec3(0));

    EXPECT_FLOAT_EQ(Find(a, "Coin").GetComponent<engine::SpriteRenderer>()->GetMaterialFloat("_Arc1"), 90.0f);
    EXPECT_EQ(Find(a, "Path").GetComponent<engine::LineRenderer>()->PositionCount(), 3);
    EXPECT_EQ(Find(a, "Price").GetComponent<engine::WorldText>()->text, "$5");
    EXPECT_TRUE(Find(a, "Sun").GetComponent<engine::Light>()->IsActiveAndEnabled());
    ASSERT_TRUE(engine::Camera::Main());
    EXPECT_FLOAT_EQ(engine::Camera::Main()->fieldOfView, 40.0f) << "depth -1 wins";

    auto& spark = *Find(a, "Spark").GetComponent<engine::ParticleEffect>();
    // Only a is started, and a frame then runs so it can emit. Copy b must stay empty even though
    // its loop flag is set.
    spark.Play();
    world().Step();
    EXPECT_FALSE(spark.Particles().empty());
    EXPECT_EQ(spark.Particles()[0].color, glm::vec4(1, 0.5f, 0, 1));
    EXPECT_TRUE(Find(b, "Spark").GetComponent<engine::ParticleEffect>()->Particles().empty());

    auto& animator = *Find(a, "Worker").GetComponent<engine::Animator>();
    animator.SetFloat("Speed", 1.0f);
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 1.0f);
    EXPECT_FLOAT_EQ(Find(b, "Worker").GetComponent<engine::Animator>()->GetFloat("Speed"), 0.5f);

    // UI: each copy's rectangles, its own image fill, its slider and scroll view driving its own parts.
    Object& barA = Find(a, "Canvas/Bar");
    // The extra template root above the canvas must not shift or rescale anything, so the numbers
    // equal those of the scene test.
    EXPECT_EQ(barA.GetComponent<engine::RectTransform>()->Rect(), (engine::UiRect{{20, 40}, {420, 120}}));
    barA.GetComponent<engine::Image>()->fillAmount = 0.75f;
    EXPECT_FLOAT_EQ(Find(b, "Canvas/Bar").GetComponent<engine::Image>()->fillAmount, 0.25f);
    EXPECT_EQ(Find(a, "Canvas/Bar/Label").GetComponent<engine::Text>()->text, "Level <sprite name=Coin>");

    auto& sliderA = *Find(a, "Canvas/Volume").GetComponent<engine::Slider>();
    auto* fillA = Find(a, "Canvas/Volume/Fill").GetComponent<engine::RectTransform>();
    auto* fillB = Find(b, "Canvas/Volume/Fill").GetComponent<engine::RectTransform>();
    // References inside the template have to be redirected on copying, so that the slider of a
    // drives the Fill below a.
    EXPECT_EQ(sliderA.fillRect.Get(), fillA);
    // With RightToLeft the fill grows from the right edge, so its left anchor is 1 minus the
    // filled share: 1 - 10/10 = 0 for a, and 1 - 3/10 = 0.7 for b, whose 2.6 was rounded to 3.
    sliderA.SetValue(10);
    EXPECT_FLOAT_EQ(fillA->anchorMin.x, 0.0f) << "right to left, full";
    EXPECT_FLOAT_EQ(fillB->anchorMin.x, 0.7f) << "the other copy's fill stays at 3 of 10";
    EXPECT_EQ(Find(b, "Canvas/List").GetComponent<engine::ScrollView>()->content.Get(),
              Find(b, "Canvas/List/Content").GetComponent<engine::RectTransform>());
    EXPECT_TRUE(Find(b, "Canvas/List/Content").GetComponent<engine::LayoutGroup>()->fitToContents);
}

TEST_F(ComponentData, CurveFieldsReadEveryFormAndNameTheFieldOnError) {
    Object& t = AssetDatabase::Get().LoadTemplateText("templates/Curves", R"({"name": "C", "children": [
            {"name": "Keys", "components": [{"Curved": {"curve": {"keys": [[0, 0], [1, 2]], "postWrapMode": "Loop"}}}]},
            {"name": "Line", "components": [{"Curved": {"curve": [1, 3]}}]},
            {"name": "Flat", "components": [{"Curved": {"curve": 4}}]}]})");
    const auto& keys = Find(t, "Keys").GetComponent<fixture::Curved>()->curve;
    EXPECT_EQ(keys.Length(), 2u);
    EXPECT_EQ(keys.PostWrapMode(), engine::WrapMode::Loop);
    // Two numbers mean a straight line from the first at time 0 to the second at time 1, so
    // halfway gives 1 + (3 - 1) * 0.5 = 2.
    EXPECT_FLOAT_EQ(Find(t, "Line").GetComponent<fixture::Curved>()->curve.Evaluate(0.5f), 2.0f);
    // A single number is a constant curve, so the time chosen here does not matter.
    EXPECT_FLOAT_EQ(Find(t, "Flat").GetComponent<fixture::Curved>()->curve.Evaluate(0.7f), 4.0f);
    // Caught by hand rather than with EXPECT_THROW, because the message itself is under test: it
    // must give both the template path and the field.
    try {
        AssetDatabase::Get().LoadTemplateText(
            "templates/BadCurve",
            R"({"name": "Bad", "components": [{"Curved": {"curve": {"keys": "no"}}}]})");
        FAIL() << "a malformed curve was accepted";
    } catch (const engine::LoadError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("templates/BadCurve"), std::string::npos) << what;
        EXPECT_NE(what.find("field 'curve'"), std::string::npos) << what;
    }
}

// Each case is wrong in its own way: an unknown enum name, an unknown layer, an asset of the wrong
// type, a bad value inside a list and an unknown key inside a record. For the nested ones the
// error must name the component's field, so padding rather than middle.
TEST_F(ComponentData, WrongValuesNameTheComponentAndField) {
    struct Case {
        const char* component;
        const char* field;
    } cases[] = {
        {R"({"Image": {"fillMethod": "Diagonal"}})", "fillMethod"},
        {R"({"Camera": {"cullingMask": ["Nowhere"]}})", "cullingMask"},
        {R"({"SpriteRenderer": {"sprite": "Meshes/Wheel"}})", "sprite"},
        {R"({"Animator": {"parameters": [{"name": "X", "type": "Vector"}]}})", "parameters"},
        {R"({"LayoutGroup": {"padding": {"middle": 1}}})", "padding"},
    };
    for (const auto& c : cases) {
        try {
            AssetDatabase::Get().LoadTemplateText(
                "templates/Bad", std::string(R"({"name": "Bad", "components": [)") + c.component + "]}");
            // ADD_FAILURE records the problem and lets the loop go on, where FAIL would leave the
            // test and skip the remaining cases.
            ADD_FAILURE() << c.component << " was accepted";
        } catch (const engine::LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("field '") + c.field + "'"), std::string::npos)
                << e.what();
        }
    }
}

} // namespace
