// What the renderer gathers from the World for the main camera, with the null backend.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleEffect.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/render/SceneKit.h"

namespace engine::testing {
namespace {

// Every test here runs against one world with one camera, placed above and behind the origin and
// aimed at it, so parts near the origin are in view. The usual course is to build objects, call
// Frame(), and read the batches, quads, lines, texts or shadows the renderer gathered.
class RendererTest : public TestWorld {
protected:
    // The base class is constructed before this body and before the member initialisers, so
    // world() can already be used for both the renderer and the camera.
    RendererTest() { cam = &MakeCamera(world(), {0, 10, -10}, {0, 0, 0}, 60.0f); }

    // Steps the world by one frame on each call, so animations and particles move on too. The
    // result is a reference into the renderer: copy what must be compared with a later frame, as
    // the tests below do with matrices.
    const FrameData& Frame() {
        StepFrames(1);
        return renderer.LastFrame();
    }
    // The one mesh drawn.
    static const MeshInstance& Only(const FrameData& f) {
        // A second mesh fails the expectation without stopping the loop, so the last one found is
        // returned. With no mesh there is nothing to refer to, and a fatal gtest assertion cannot
        // be used in a function that returns a value, hence the exception.
        const MeshInstance* found = nullptr;
        for (const MeshBatch& b : f.batches)
            for (const MeshInstance& m : b.instances) {
                EXPECT_EQ(found, nullptr);
                found = &m;
            }
        if (!found) throw std::logic_error("nothing drawn");
        return *found;
    }
    // Sums over the batches because one kind can be spread over several, as capsules of different
    // proportions are.
    static size_t Instances(const FrameData& f, MeshKind kind) {
        size_t n = 0;
        for (const MeshBatch& b : f.batches)
            if (b.kind == kind) n += b.instances.size();
        return n;
    }

    Renderer& renderer = world().System<Renderer>();
    Camera* cam = nullptr;
};

TEST_F(RendererTest, CullingMaskHidesALayerAndItsShadow) {
    Object& shown = MeshPart(world(), nullptr, "Shown", MeshKind::Box, {1, 1, 1}, {-1, 0.5f, 0}, Color(1));
    Object& hidden =
        MeshPart(world(), nullptr, "Hidden", MeshKind::Sphere, {1, 1, 1}, {1, 0.5f, 0}, Color(1));
    // Layer 7 corresponds to bit 7 of the camera's mask. The first frame shows that the unchanged
    // mask lets this layer through, so the later absence comes from the mask alone.
    hidden.SetLayer(7);
    EXPECT_EQ(Frame().MeshInstanceCount(), 2u);
    EXPECT_EQ(renderer.LastFrame().shadows.size(), 2u);

    // Clears bit 7 and leaves the other bits set, giving 0xFFFFFF7F, so the layer of the box stays
    // visible.
    cam->cullingMask = ~(1u << 7);
    const FrameData& f = Frame();
    EXPECT_EQ(Instances(f, MeshKind::Box), 1u);
    EXPECT_EQ(Instances(f, MeshKind::Sphere), 0u);
    EXPECT_EQ(f.shadows.size(), 1u);
    // Visibility is read after the frame has been gathered, and must agree with what was drawn in
    // it.
    EXPECT_TRUE(shown.GetComponent<MeshRenderer>()->IsVisible());
    EXPECT_FALSE(hidden.GetComponent<MeshRenderer>()->IsVisible());
}

// Composite templates: many parts share one batch per stored shape, however they are nested.
TEST_F(RendererTest, PartsBatchByShape) {
    // The template itself must not be drawn: ten instances give exactly ten boxes below, not
    // eleven.
    Object& tmpl = world().CreateTemplate("Car");
    MeshPart(world(), &tmpl, "Body", MeshKind::Box, {2, 1, 4}, {0, 0.8f, 0}, Color(1, 0, 0, 1));
    // The index picks a corner: its lowest bit gives the side and i / 2 the end, so i = 0, 1, 2, 3
    // gives x = -1, 1, -1, 1 and z = -1, -1, 1, 1.
    for (int i = 0; i < 4; ++i)
        MeshPart(world(), &tmpl, "Wheel", MeshKind::Cylinder, {0.7f, 0.3f, 0.7f},
                 {i % 2 ? 1.f : -1.f, 0.35f, i / 2 ? 1.f : -1.f}, Rgb(0x202020), Rgb(0xb0b0b0));
    // Two rows of five cars, x from -2 to 2 and z at 0 or 2. With four wheels per car this makes
    // the 40 cylinders expected below.
    for (int i = 0; i < 10; ++i)
        world().Instantiate(tmpl, {float(i % 5) - 2, 0, float(i / 5) * 2}, glm::quat(1, 0, 0, 0));
    // Both are capsules, but their width to height ratios differ (0.5 to 1.8 against 0.2 to 3.0).
    // Stretching one stored shape to fit both would distort the round ends, so they need separate
    // batches.
    MeshPart(world(), nullptr, "Person", MeshKind::Capsule, {0.5f, 1.8f, 0.5f}, {0, 0.9f, 0}, Color(1));
    MeshPart(world(), nullptr, "Pole", MeshKind::Capsule, {0.2f, 3.0f, 0.2f}, {2, 1.5f, 0}, Color(1));

    const FrameData& f = Frame();
    EXPECT_EQ(Instances(f, MeshKind::Box), 10u);
    EXPECT_EQ(Instances(f, MeshKind::Cylinder), 40u);
    // Batches without instances are left out of the count, so it does not depend on whether the
    // renderer keeps empty ones. The sum is one box batch, one cylinder batch and two capsule
    // batches.
    int nonEmpty = 0;
    for (const MeshBatch& b : f.batches)
        nonEmpty += b.instances.empty() ? 0 : 1;
    // Box, cylinder, and a capsule per proportion (round ends).
    EXPECT_EQ(nonEmpty, 4);
    // Two materials: the wheels' caps take the second.
    for (const MeshBatch& b : f.batches) {
        if (b.kind != MeshKind::Cylinder) continue;
        EXPECT_FALSE(b.transparent);
        for (const MeshInstance& m : b.instances)
            EXPECT_EQ(m.color1, Rgb(0xb0b0b0));
    }
}

// One object for each reason to skip a mesh: behind the camera, scaled to zero, renderer disabled,
// object inactive, and a renderer with no shape given to it.
TEST_F(RendererTest, WhatIsNotDrawn) {
    // Relative to the camera at (0, 10, -10) this is (0, 2, -4), while the view runs along (0, -1,
    // 1). The dot product is -6, so the box lies behind.
    MeshPart(world(), nullptr, "Behind", MeshKind::Box, {1, 1, 1}, {0, 12, -14}, Color(1));
    Object& zero = MeshPart(world(), nullptr, "Grown", MeshKind::Box, {1, 1, 1}, {0, 0.5f, 0}, Color(1));
    zero.GetTransform().SetLocalScale(glm::vec3(0.0f));
    Object& off = MeshPart(world(), nullptr, "Off", MeshKind::Box, {1, 1, 1}, {1, 0.5f, 0}, Color(1));
    off.GetComponent<MeshRenderer>()->SetEnabled(false);
    Object& gone = MeshPart(world(), nullptr, "Inactive", MeshKind::Box, {1, 1, 1}, {2, 0.5f, 0}, Color(1));
    gone.SetActive(false);
    Object& bare = world().CreateObject("NoFilter");
    bare.AddComponent<MeshRenderer>();
    EXPECT_EQ(Frame().MeshInstanceCount(), 0u);
    // Restoring the scale brings this one box back, which shows that it was in view all along and
    // that being skipped for zero scale is not permanent.
    zero.GetTransform().SetLocalScale(glm::vec3(1.0f));
    EXPECT_EQ(Frame().MeshInstanceCount(), 1u);
}

// Blob shadows: under casters that stand above the ground, darker when close to it, none for
// floors, planes or parts that opt out.
TEST_F(RendererTest, BlobShadows) {
    // The top of the floor is at y = -0.1 + 0.1 = 0. The low box rests on that height (0.5 - 0.5),
    // while the underside of the high one is 2 above it (2.5 - 0.5).
    MeshPart(world(), nullptr, "Floor", MeshKind::Box, {20, 0.2f, 20}, {0, -0.1f, 0}, Color(1));
    MeshPart(world(), nullptr, "Mat", MeshKind::Plane, {2, 0, 2}, {0, 0.01f, 0}, Color(1));
    MeshPart(world(), nullptr, "Low", MeshKind::Box, {1, 1, 2}, {-2, 0.5f, 0}, Color(1));
    MeshPart(world(), nullptr, "High", MeshKind::Box, {1, 1, 2}, {2, 2.5f, 0}, Color(1));
    Object& none = MeshPart(world(), nullptr, "NoShadow", MeshKind::Box, {1, 1, 1}, {0, 0.5f, 3}, Color(1));
    none.GetComponent<MeshRenderer>()->castShadow = false;
    const FrameData& f = Frame();
    ASSERT_EQ(f.shadows.size(), 2u);
    // The order of the shadows is not part of the contract, so the two are told apart by the sign
    // of x.
    const bool firstIsLow = f.shadows[0].center.x < 0;
    const ShadowBlob& a = f.shadows[firstIsLow ? 0 : 1];
    const ShadowBlob& b = f.shadows[firstIsLow ? 1 : 0];
    EXPECT_GT(a.darkness, b.darkness);
    EXPECT_NEAR(a.center.x, -2.0f, 0.3f);
    EXPECT_FLOAT_EQ(a.center.y, renderer.Settings().shadowGroundHeight);
    // The ellipse follows the footprint: longer along z.
    EXPECT_GT(glm::length(a.axisV), glm::length(a.axisU) * 1.5f);
}

// A long fence's shadow keeps to the fence: its soft edge is as wide at the ends as at the sides,
// so it does not run on past a corner across the ground.
TEST_F(RendererTest, LongCastersShadowNoFurtherThanAShortOne) {
    // Fence and crate share the same width and height and differ just in length, so any difference
    // across the narrow side of their shadows would come from the length.
    MeshPart(world(), nullptr, "Fence", MeshKind::Box, {0.3f, 0.9f, 13.6f}, {-9.2f, 0.45f, 0}, Color(1));
    MeshPart(world(), nullptr, "Crate", MeshKind::Box, {0.3f, 0.9f, 0.3f}, {4, 0.45f, 0}, Color(1));
    const FrameData& f = Frame();
    ASSERT_EQ(f.shadows.size(), 2u);
    const bool fenceFirst = f.shadows[0].center.x < 0;
    const ShadowBlob& fence = f.shadows[fenceFirst ? 0 : 1];
    const ShadowBlob& crate = f.shadows[fenceFirst ? 1 : 0];
    // The axes are half extents, and taking the longer and the shorter makes the check independent
    // of which one follows z.
    auto reach = [](const ShadowBlob& b) { return std::max(glm::length(b.axisU), glm::length(b.axisV)); };
    auto side = [](const ShadowBlob& b) { return std::min(glm::length(b.axisU), glm::length(b.axisV)); };
    // Half the fence is 13.6 / 2 = 6.8 long and 0.3 / 2 = 0.15 wide. Subtracting these leaves the
    // soft margin at the ends and at the sides, which must match. A margin proportional to the
    // length would fail here.
    EXPECT_NEAR(reach(fence) - 6.8f, side(fence) - 0.15f, 0.01f)
        << "the same margin at the ends as at the sides";
    EXPECT_NEAR(side(fence), side(crate), 0.01f);
    EXPECT_NEAR(fence.soft, crate.soft, 1e-4f);
    EXPECT_GT(fence.soft, 0.0f);
}

// Weights 0..100 move and scale a skinned part; materials are addressed by number.
TEST_F(RendererTest, BlendShapesAndMaterials) {
    Object& o = world().CreateObject("Dirt");
    auto& r = o.AddComponent<SkinnedMeshRenderer>();
    r.kind = MeshKind::Sphere;
    r.size = {1, 1, 1};
    // At full weight this shape adds 1 to the x scale and 0.5 to the height, so the x axis of the
    // matrix doubles from 1 to 2 while the part rises by 0.5.
    r.blendShapes = {{"Puff", {1, 0, 0}, {0, 0.5f, 0}}};
    r.materials = {Color(1), Color(0.5f, 0.5f, 0.5f, 1.0f)};
    // The matrix is copied, since the next Frame() gathers anew. In glm, column 0 holds the scaled
    // x axis and column 3 the translation, which is what the checks below read.
    const glm::mat4 before = Only(Frame()).model;
    r.SetBlendShapeWeight(0, 100.0f);
    const glm::mat4 after = Only(Frame()).model;
    EXPECT_NEAR(glm::length(glm::vec3(after[0])), 2.0f * glm::length(glm::vec3(before[0])), 1e-4f);
    EXPECT_NEAR(after[3].y - before[3].y, 0.5f, 1e-4f);
    // A weight above the range is clamped to 100, whereas an index past the last shape throws.
    r.SetBlendShapeWeight(0, 250.0f);
    EXPECT_FLOAT_EQ(r.GetBlendShapeWeight(0), 100.0f);
    EXPECT_THROW(r.SetBlendShapeWeight(1, 10.0f), std::out_of_range);

    auto paint = std::make_shared<Material>();
    paint->color = Color(0, 1, 0, 1);
    // Index 1 is the second material, which reaches the instance as color1. With two materials in
    // the list, index 2 is the first one out of range.
    r.SetSharedMaterial(paint, 1);
    EXPECT_EQ(r.MaterialColor(1), paint->color);
    EXPECT_EQ(Only(Frame()).color1, paint->color);
    EXPECT_THROW(r.SetMaterialColor(2, Color(1)), std::out_of_range);
}

TEST_F(RendererTest, SpritesLinesAndTexts) {
    Object& bubble = world().CreateObject("Bubble");
    bubble.GetTransform().SetPosition({0, 2, 0});
    auto& s = bubble.AddComponent<SpriteRenderer>();
    EXPECT_TRUE(Frame().quads.empty()); // no sprite, nothing drawn
    s.sprite = std::make_shared<Sprite>();
    s.sprite->shape = SpriteShape::Circle;
    s.sprite->glyph = "$";
    s.color = Color(1, 0.5f, 1, 1);
    // The named material value must arrive in the quad as its arc in degrees.
    s.SetMaterialFloat("_Arc1", 90.0f);
    const FrameData& f = Frame();
    ASSERT_EQ(f.quads.size(), 1u);
    EXPECT_EQ(f.quads[0].shape, QuadShape::Circle);
    EXPECT_FLOAT_EQ(f.quads[0].arcDegrees, 90.0f);
    EXPECT_EQ(f.quads[0].color, s.color);
    // A billboard: its sides are the camera's.
    EXPECT_NEAR(glm::dot(glm::normalize(f.quads[0].right), cam->GetTransform().Right()), 1.0f, 1e-4f);
    // The glyph travels as a text item of its own beside the quad, so one sprite yields an entry
    // in both lists.
    ASSERT_EQ(f.texts.size(), 1u);
    EXPECT_EQ(f.texts[0].text, "$");

    Object& arrow = world().CreateObject("Arrow");
    auto& line = arrow.AddComponent<LineRenderer>();
    line.SetPositionCount(3);
    line.SetPosition(1, {0, 0, 2});
    line.SetPosition(2, {2, 0, 2});
    line.startWidth = line.endWidth = 0.5f;
    const FrameData& g = Frame();
    // Two segments of two triangles with three vertices each make 12, with no extra vertices for
    // the corner.
    ASSERT_EQ(g.lines.size(), 12u); // two segments, two triangles each
    // The first two vertices lie across the line, so their distance is its width.
    EXPECT_NEAR(glm::length(g.lines[0].position - g.lines[1].position), 0.5f, 1e-4f);

    Object& label = world().CreateObject("Label");
    auto& text = label.AddComponent<WorldText>();
    text.text = "PARTS";
    label.GetTransform().SetPosition({0, 0, 0});
    // Runs at once and steps a frame. A missing label gives 0, which cannot be greater than
    // farSize and so fails the comparison.
    const float nearSize = [&] {
        for (const TextItem& t : Frame().texts)
            if (t.text == "PARTS") return t.pixelSize;
        return 0.0f;
    }();
    // Still on the camera's axis, but about 21.2 away instead of 14.1, so perspective has to
    // shrink the text without it leaving the view.
    label.GetTransform().SetPosition({0, -5, 5});
    const FrameData& h = Frame();
    float farSize = 0.0f;
    for (const TextItem& t : h.texts)
        if (t.text == "PARTS") farSize = t.pixelSize;
    EXPECT_GT(nearSize, farSize);
    EXPECT_GT(farSize, 0.0f);
    label.GetTransform().SetPosition({0, 20, -20}); // behind the camera
    // Looks for this label by its text, because the bubble's "$" may still be in the list.
    for (const TextItem& t : Frame().texts)
        EXPECT_NE(t.text, "PARTS");
}

// Particles fly while the effect plays, finish their flight after Stop, vanish on Stop(clear).
TEST_F(RendererTest, ParticlesAreDrawnWhileAlive) {
    Object& fx = world().CreateObject("Puff");
    auto& e = fx.AddComponent<ParticleEffect>();
    e.maxParticles = 20;
    // The short lifetime lets particles run out within the test, and the long duration keeps the
    // effect from ending by itself before Stop is called.
    e.startLifetime = 0.5f;
    e.duration = 10.0f;
    e.Play();
    StepSeconds(0.3);
    EXPECT_GT(Frame().quads.size(), 5u);
    EXPECT_LE(e.Particles().size(), 20u);
    // The newest particles have up to 0.5 seconds left. Some must therefore survive the next 0.2
    // seconds, and all must be gone after the further 0.5.
    e.Stop();
    StepSeconds(0.2);
    EXPECT_FALSE(e.Particles().empty());
    StepSeconds(0.5);
    EXPECT_TRUE(Frame().quads.empty());
    // Starts again so that Stop(true) has particles in flight to clear.
    e.Play();
    StepSeconds(0.2);
    e.Stop(true);
    EXPECT_TRUE(e.Particles().empty());
}

// The controller's pose moves the limbs of a walking person; a part without one stays put.
TEST_F(RendererTest, AnimatorPoseMovesLimbs) {
    Object& person = world().CreateObject("Person");
    auto& anim = person.AddComponent<Animator>();
    anim.AddParameter({"Speed", AnimatorParameterType::Float});
    Object& leg = world().CreateObject("LeftLeg", &person);
    leg.GetTransform().SetLocalPosition({-0.15f, 0.8f, 0});
    MeshPart(world(), &leg, "Mesh", MeshKind::Capsule, {0.2f, 0.8f, 0.2f}, {0, -0.4f, 0}, Color(1));
    MeshPart(world(), nullptr, "Crate", MeshKind::Box, {1, 1, 1}, {2, 0.5f, 0}, Color(1));
    // Steps a frame on each call and returns a copy of the leg's matrix, the leg being the one
    // capsule in the scene. If it is not drawn, the zero matrix makes the comparison with the
    // standing pose fail.
    auto legModel = [&] {
        for (const MeshBatch& b : Frame().batches)
            if (b.kind == MeshKind::Capsule && !b.instances.empty()) return b.instances[0].model;
        return glm::mat4(0.0f);
    };
    const glm::mat4 standing = legModel();
    // At rest the drawn matrix is the mesh object's own transform followed by the part's size. The
    // size is applied on drawing and is not in LocalToWorldMatrix.
    EXPECT_EQ(standing, glm::mat4(leg.GetTransform().GetChild(0)->LocalToWorldMatrix() *
                                  glm::scale(glm::mat4(1.0f), glm::vec3(0.2f, 0.8f, 0.2f))));
    anim.SetFloat("Speed", 1.0f);
    // Gives the walk several frames to swing the leg measurably away from rest before its position
    // is compared.
    StepFrames(10);
    const glm::mat4 walking = legModel();
    EXPECT_GT(glm::length(glm::vec3(walking[3]) - glm::vec3(standing[3])), 0.02f);
    EXPECT_TRUE(anim.IsVisible());
}

// tweens -> 3D render -> UI draw -> swap: the render entry comes after "Gui" (and so after the
// tweens placed before it) and the UI callback runs inside it.
TEST_F(RendererTest, RenderRunsAfterGuiAndCallsTheUiPass) {
    // Both callbacks below hold this list by reference, so no frame may run once it has gone out
    // of scope.
    std::vector<std::string> order;
    world().AddHook(
        Phase::PostLateUpdate, "Tweens", [&] { order.push_back("Tweens"); }, HookPlace::Before,
        world().Entry(WorldEntry::Gui));
    renderer.SetUiDrawCallback([&] { order.push_back("UI"); });
    const auto names = world().HookNames(Phase::PostLateUpdate);
    // Fatal on a mismatch, because the next lines index all three names.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Tweens");
    EXPECT_EQ(names[1], "Gui");
    EXPECT_EQ(names[2], "Render");
    EXPECT_EQ(world().HookNames(Phase::Initialization).front(), "RenderBegin");
    StepFrames(1);
    // The UI callback has no hook of its own in the list above, yet it runs once in the frame,
    // after the tweens.
    EXPECT_EQ(order, (std::vector<std::string>{"Tweens", "UI"}));
    EXPECT_EQ(renderer.FramesRendered(), 1u);
}

TEST_F(RendererTest, HeadlessScreenshotIsDroppedWithAWarning) {
    // Capturing starts before the request, so a warning is caught whether it comes from the
    // request or from the frame.
    engine::testing::LogCapture log;
    renderer.RequestScreenshot("/tmp/never.png");
    StepFrames(1);
    // The request must be dropped rather than kept for a later frame, and nothing may count as
    // written.
    EXPECT_FALSE(renderer.ScreenshotPending());
    EXPECT_EQ(renderer.ScreenshotsWritten(), 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("headless"), std::string::npos);
}

} // namespace
} // namespace engine::testing
