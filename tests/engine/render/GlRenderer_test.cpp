// The OpenGL renderer drawing into an offscreen window (SDL's offscreen driver: GL 3.3 core or
// ES 3.0 through EGL, no display needed; see GlProfile.h). Where no window can be made the tests skip and say
// why.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>

#include "engine/anim/Animator.h"
#include "engine/particles/ParticleEffect.h"
#include "engine/platform/GlApi.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/ImGuiBridge.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "tests/common/GlProfile.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/render/SceneKit.h"

// Mesa's software rasteriser keeps a few allocations it never frees; they are the driver's, not
// ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:*_dri.so\nleak:libLLVM*\nleak:libEGL_mesa*\nleak:libgallium*\nleak:libglapi*\n";
}

namespace engine::testing {
namespace {

std::string OutputPath(const std::string& name) {
    const char* dir = std::getenv("GS_TEST_BINARY_DIR");
    const std::filesystem::path base = dir ? dir : std::filesystem::temp_directory_path().string();
    return (base / name).string();
}

// The window as a system made before the renderer, so that the renderer's GL objects go first.
struct TestWindow {
    TestWindow(World&, const WindowOptions& options) : window(options) {}
    Window window;
};

class GlRenderer : public TestWorld {
protected:
    void SetUp() override {
        Screen::ResetForTests();
        // Prefer the offscreen driver: no X server needed. An explicit choice wins.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        try {
            WindowOptions options;
            options.hidden = true;
            options.profile = TestGlProfile();
            _window = &world().AddSystem<TestWindow>(options).window;
        } catch (const WindowError& e) {
            GTEST_SKIP() << "no OpenGL window here, so the GL renderer is not tested: " << e.what();
        }
        _renderer = &world().AddSystem<Renderer>(std::make_unique<GlRenderBackend>(*_window));
    }

    void TearDown() override {
        if (ImGui::GetCurrentContext()) {
            ImGuiBridge::ContextDestroying();
            ImGui::DestroyContext();
        }
    }

    // Renders frames, the last one into a PNG, and reads it back.
    PixelImage Shoot(const std::string& name, int frames = 3) {
        StepFrames(frames - 1);
        const std::string path = OutputPath(name);
        _renderer->RequestScreenshot(path);
        StepFrames(1);
        PixelImage image;
        EXPECT_TRUE(ReadPng(path, image)) << path;
        return image;
    }

    // A UI context with the game's font, run by the test as the UI would.
    void StartUi() {
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().Fonts->AddFontFromFileTTF("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 22.0f);
        _renderer->SetUiDrawCallback([] {
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(20, 20));
            ImGui::Begin("hud", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
            ImGui::Text("$ 1,250");
            ImGui::End();
            ImGui::Render();
        });
    }

    Window* _window = nullptr;
    Renderer* _renderer = nullptr;
};

glm::ivec2 PixelOf(const Camera& cam, glm::vec3 world, const PixelImage& image) {
    const glm::vec3 s = cam.WorldToScreenPoint(world);
    return {int(s.x * float(image.width) / float(Screen::Width())),
            int(s.y * float(image.height) / float(Screen::Height()))};
}

// The context is of the profile asked for: GL_VERSION reads "OpenGL ES ..." only on ES.
TEST_F(GlRenderer, TheContextSpeaksTheProfileAskedFor) {
    const std::string version = _window->GlVersion();
    EXPECT_EQ(version.rfind("OpenGL ES", 0) == 0, TestGlProfile() == GlProfile::Es) << version;
    EXPECT_EQ(_window->Profile(), TestGlProfile());
}

// A small garage corner: floor, boxes, a car of parts, a person, a sprite, a line, particles and
// a label. Written to demo.png for people to look at.
TEST_F(GlRenderer, DemoScene) {
    StartUi();
    MakeLight(world());
    Camera& cam = MakeCamera(world(), {0.0f, 11.0f, -9.0f}, {0.0f, 0.0f, 1.0f});
    MeshPart(world(), nullptr, "Floor", MeshKind::Plane, {30, 0, 30}, {0, 0, 0}, Rgb(0xc9c2b6));
    MeshPart(world(), nullptr, "Crate", MeshKind::Box, {1, 1, 1}, {-1.8f, 0.5f, 2.5f}, Rgb(0xe8a33d));
    MeshPart(world(), nullptr, "Crate2", MeshKind::Box, {1, 1, 1}, {-1.8f, 1.5f, 2.5f}, Rgb(0xd9534f));

    Object& car = world().CreateObject("Car");
    car.GetTransform().SetPosition({1.5f, 0.0f, 1.5f});
    car.GetTransform().SetEulerAngles({0, 30, 0});
    MeshPart(world(), &car, "Body", MeshKind::Box, {1.8f, 0.7f, 3.6f}, {0, 0.65f, 0}, Rgb(0x3a7bd5));
    MeshPart(world(), &car, "Cabin", MeshKind::Box, {1.5f, 0.6f, 1.8f}, {0, 1.3f, -0.2f}, Rgb(0xcfe3f7));
    for (int i = 0; i < 4; ++i) {
        Object& w =
            MeshPart(world(), &car, "Wheel", MeshKind::Cylinder, {0.7f, 0.3f, 0.7f},
                     {i % 2 ? 0.9f : -0.9f, 0.35f, i / 2 ? 1.1f : -1.1f}, Rgb(0x2b2b2b), Rgb(0xb0b0b0));
        w.GetTransform().SetLocalEulerAngles({0, 0, 90});
        w.GetComponent<MeshRenderer>()->castShadow = false;
    }

    // Two people: one walking, one standing with its arms out holding something.
    for (int who = 0; who < 2; ++who) {
        Object& person = world().CreateObject("Person");
        person.GetTransform().SetPosition(who == 0 ? glm::vec3(-1.2f, 0.0f, -0.5f)
                                                   : glm::vec3(-0.3f, 0.0f, -2.2f));
        person.GetTransform().SetEulerAngles({0, who == 0 ? 0.0f : 60.0f, 0});
        auto& anim = person.AddComponent<Animator>();
        anim.AddParameter({"Speed", AnimatorParameterType::Float});
        anim.AddParameter({"IsHolding", AnimatorParameterType::Bool});
        anim.SetFloat("Speed", who == 0 ? 1.0f : 0.0f);
        anim.SetBool("IsHolding", who == 1);
        const Color shirt = who == 0 ? Rgb(0x4caf50) : Rgb(0xef6c00);
        MeshPart(world(), &person, "Torso", MeshKind::Capsule, {0.55f, 0.8f, 0.4f}, {0, 1.05f, 0}, shirt);
        MeshPart(world(), &person, "Head", MeshKind::Sphere, {0.42f, 0.42f, 0.42f}, {0, 1.7f, 0},
                 Rgb(0xf1c27d));
        for (const char* side : {"LeftLeg", "RightLeg"}) {
            Object& leg = world().CreateObject(side, &person);
            leg.GetTransform().SetLocalPosition({side[0] == 'L' ? -0.13f : 0.13f, 0.7f, 0});
            MeshPart(world(), &leg, "Mesh", MeshKind::Capsule, {0.2f, 0.72f, 0.2f}, {0, -0.36f, 0},
                     Rgb(0x37474f));
        }
        for (const char* side : {"LeftArm", "RightArm"}) {
            Object& arm = world().CreateObject(side, &person);
            arm.GetTransform().SetLocalPosition({side[0] == 'L' ? -0.36f : 0.36f, 1.3f, 0});
            MeshPart(world(), &arm, "Mesh", MeshKind::Capsule, {0.16f, 0.6f, 0.16f}, {0, -0.3f, 0}, shirt);
        }
        if (who == 1)
            MeshPart(world(), &person, "Carried", MeshKind::Box, {0.5f, 0.3f, 0.5f}, {0, 1.05f, 0.6f},
                     Rgb(0x8d6e63));
    }

    Object& bubble = world().CreateObject("Bubble");
    bubble.GetTransform().SetPosition({1.5f, 2.9f, 1.5f});
    auto& sprite = bubble.AddComponent<SpriteRenderer>();
    sprite.sprite = std::make_shared<Sprite>();
    sprite.sprite->shape = SpriteShape::Circle;
    sprite.sprite->color = Rgb(0xffffff);
    sprite.sprite->glyph = "$";
    sprite.sprite->glyphColor = Rgb(0x2e7d32);
    sprite.size = {0.9f, 0.9f};

    Object& arrow = world().CreateObject("Arrow");
    auto& line = arrow.AddComponent<LineRenderer>();
    line.positions = {{-1.2f, 0.05f, -0.5f}, {0.0f, 0.05f, 0.4f}, {0.6f, 0.05f, 1.0f}};
    line.startWidth = line.endWidth = 0.25f;
    line.alignment = LineAlignment::TransformZ;
    arrow.GetTransform().SetEulerAngles({-90, 0, 0});
    line.startColor = Rgb(0xffeb3b, 0.9f);
    line.endColor = Rgb(0xffeb3b, 0.3f);

    Object& fx = world().CreateObject("Sparks");
    fx.GetTransform().SetPosition({-1.8f, 2.0f, 2.5f});
    auto& effect = fx.AddComponent<ParticleEffect>();
    effect.startColor = Rgb(0xfff176);
    effect.startSize = 0.25f;
    effect.loop = true;
    effect.Play();

    Object& label = world().CreateObject("Label");
    label.GetTransform().SetPosition({-1.8f, 2.8f, 2.5f});
    auto& text = label.AddComponent<WorldText>();
    text.text = "PARTS";
    text.size = 0.45f;

    const PixelImage image = Shoot("demo.png", 20);
    ASSERT_GT(image.width, 0);
    // The crate's top face is orange: red above green above blue.
    const glm::ivec2 crate = PixelOf(cam, {-1.8f, 1.0f, 2.5f}, image);
    const glm::u8vec4 c = image.At(crate.x, crate.y);
    EXPECT_GT(c.r, c.g) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(_renderer->ScreenshotsWritten(), 1);
    // The UI's window (top left) is drawn over the scene.
    const glm::u8vec4 hud = image.At(24, 24);
    EXPECT_LT(int(hud.r) + int(hud.g) + int(hud.b), 150);
    // The label's white letters are somewhere around its point.
    const glm::ivec2 at = PixelOf(cam, {-1.8f, 2.8f, 2.5f}, image);
    int white = 0;
    for (int y = at.y - 12; y <= at.y + 12; ++y)
        for (int x = at.x - 60; x <= at.x + 60; ++x) {
            const glm::u8vec4 p =
                image.At(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
            white += p.r > 235 && p.g > 235 && p.b > 235;
        }
    EXPECT_GT(white, 20);
}

// Three boxes of known colours on a grey floor, seen from above at an angle. Each box's top
// face, where the camera projects it, shows its colour; the floor beside a box is darker inside
// its shadow than far away; the size of the logical screen does not move anything.
struct BoxesCase {
    const char* name;
    int logicalWidth; // 0: no resolution set
};

class GlBoxes : public GlRenderer, public ::testing::WithParamInterface<BoxesCase> {};

TEST_P(GlBoxes, ColoursLandWhereTheCameraProjectsThem) {
    if (GetParam().logicalWidth > 0)
        Screen::SetResolution(GetParam().logicalWidth, GetParam().logicalWidth * 960 / 540, false);
    MakeLight(world());
    Camera& cam = MakeCamera(world(), {0.0f, 9.0f, -7.0f}, {0.0f, 0.0f, 0.5f}, 45.0f);
    MeshPart(world(), nullptr, "Floor", MeshKind::Plane, {40, 0, 40}, {0, 0, 0}, Rgb(0x9a9a9a));
    struct Box {
        glm::vec3 at;
        Color color;
        int channel;
    } boxes[] = {{{-1.6f, 0.5f, 0.0f}, Rgb(0xd03030), 0},
                 {{0.0f, 0.5f, 1.5f}, Rgb(0x30c040), 1},
                 {{1.6f, 0.5f, 0.0f}, Rgb(0x3050e0), 2}};
    for (const Box& b : boxes)
        MeshPart(world(), nullptr, "Box", MeshKind::Box, {1, 1, 1}, b.at, b.color);

    const PixelImage image = Shoot(std::string("boxes_") + GetParam().name + ".png");
    ASSERT_EQ(image.width, Screen::DrawableWidth());
    ASSERT_EQ(image.height, Screen::DrawableHeight());
    for (const Box& b : boxes) {
        const glm::ivec2 p = PixelOf(cam, b.at + glm::vec3(0, 0.5f, 0), image);
        ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < image.width && p.y < image.height);
        const glm::u8vec4 c = image.At(p.x, p.y);
        for (int other = 0; other < 3; ++other) {
            if (other == b.channel) continue;
            EXPECT_GT(int(c[b.channel]), int(c[other]) + 60)
                << "box " << b.channel << " at pixel " << p.x << "," << p.y << ": " << int(c.r) << " "
                << int(c.g) << " " << int(c.b);
        }
    }
    // The right box is on the right of the picture: x grows to the right.
    EXPECT_GT(PixelOf(cam, boxes[2].at, image).x, PixelOf(cam, boxes[0].at, image).x);

    // Floor: grey far away, darker in the shadow just beside a box.
    const glm::ivec2 far = PixelOf(cam, {0.0f, 0.0f, -4.0f}, image);
    const glm::u8vec4 open = image.At(far.x, far.y);
    EXPECT_LT(std::abs(int(open.r) - int(open.b)), 25);
    const glm::ivec2 near = PixelOf(cam, boxes[0].at + glm::vec3(0.0f, -0.5f, -0.58f), image);
    EXPECT_LT(int(image.At(near.x, near.y).g) + 15, int(open.g));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, GlBoxes,
                         ::testing::Values(BoxesCase{"window", 0}, BoxesCase{"logical720", 720}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every kind of thing the renderer draws, drawn without one GL error: on the ES profile a call
// or an enum outside OpenGL ES 3.0's would raise one (or abort in epoxy).
TEST_F(GlRenderer, DrawsEveryKindWithoutAGlError) {
    MakeLight(world());
    MakeCamera(world(), {0.0f, 9.0f, -7.0f}, {0.0f, 0.0f, 0.5f}, 45.0f).clearFlags =
        CameraClearFlags::Gradient;
    MeshPart(world(), nullptr, "Floor", MeshKind::Plane, {40, 0, 40}, {0, 0, 0}, Rgb(0x9a9a9a));
    MeshPart(world(), nullptr, "Box", MeshKind::Box, {1, 1, 1}, {0, 0.5f, 0}, Rgb(0xd03030));
    MeshPart(world(), nullptr, "Glass", MeshKind::Sphere, {1, 1, 1}, {1.5f, 0.5f, 0}, Rgb(0x3050e0, 0.5f));
    Object& bubble = world().CreateObject("Bubble");
    bubble.GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
    auto& sprite = bubble.AddComponent<SpriteRenderer>();
    sprite.sprite = std::make_shared<Sprite>();
    sprite.sprite->shape = SpriteShape::Circle;
    Object& arrow = world().CreateObject("Arrow");
    auto& line = arrow.AddComponent<LineRenderer>();
    line.positions = {{-1.0f, 0.05f, -1.0f}, {1.0f, 0.05f, 1.0f}};
    Object& fx = world().CreateObject("Sparks");
    auto& effect = fx.AddComponent<ParticleEffect>();
    effect.loop = true;
    effect.Play();
    while (glGetError() != GL_NO_ERROR) {
    }
    StepFrames(3);
    std::vector<GLenum> errors;
    for (GLenum e = glGetError(); e != GL_NO_ERROR && errors.size() < 8; e = glGetError())
        errors.push_back(e);
    EXPECT_TRUE(errors.empty()) << "first error 0x" << std::hex << (errors.empty() ? 0u : errors[0]);
}

// A layer left out of the camera's mask is not drawn: its box's pixels show the floor.
TEST_F(GlRenderer, CulledLayerLeavesThePicture) {
    Camera& cam = MakeCamera(world(), {0.0f, 8.0f, -6.0f}, {0.0f, 0.0f, 0.0f});
    MeshPart(world(), nullptr, "Floor", MeshKind::Plane, {40, 0, 40}, {0, 0, 0}, Rgb(0x808080));
    Object& box = MeshPart(world(), nullptr, "Box", MeshKind::Box, {1, 1, 1}, {0, 0.5f, 0}, Rgb(0xff0000));
    box.SetLayer(8);
    box.GetComponent<MeshRenderer>()->castShadow = false;
    cam.cullingMask = ~(1u << 8);
    const PixelImage image = Shoot("culled.png");
    const glm::ivec2 p = PixelOf(cam, {0, 1.0f, 0}, image);
    const glm::u8vec4 c = image.At(p.x, p.y);
    EXPECT_LT(std::abs(int(c.r) - int(c.g)), 20) << int(c.r) << " " << int(c.g) << " " << int(c.b);
}

// World labels lie in the scene: a label on the floor shows over the floor it marks, and a body
// standing between it and the camera hides it, letters and inline sprite glyphs alike.
TEST_F(GlRenderer, WorldLabelsHideBehindWhatStandsInFrontOfThem) {
    StartUi();
    MakeLight(world());
    Camera& cam = MakeCamera(world(), {0.0f, 9.0f, -7.0f}, {0.0f, 0.0f, 1.0f});
    MeshPart(world(), nullptr, "Floor", MeshKind::Plane, {40, 0, 40}, {0, 0, 0}, Rgb(0x505a64));
    // Two floor labels like a pad's price; a dark body in front of the right one only.
    auto label = [&](const char* name, glm::vec3 at) {
        Object& o = world().CreateObject(name);
        o.GetTransform().SetPosition(at);
        auto& t = o.AddComponent<WorldText>();
        t.text = "88";
        t.size = 0.8f;
        t.outline = false;
        return at;
    };
    const glm::vec3 open = label("Open", {-1.3f, 0.1f, 2.0f});
    const glm::vec3 hidden = label("Hidden", {1.3f, 0.1f, 2.0f});
    Object& body = MeshPart(world(), nullptr, "Body", MeshKind::Box, {1.6f, 2.4f, 0.6f}, {1.3f, 1.2f, 0.0f},
                            Rgb(0x8a2020));
    body.GetComponent<MeshRenderer>()->castShadow = false;

    const PixelImage image = Shoot("labels_depth.png");
    ASSERT_GT(image.width, 0);
    auto white = [&](glm::vec3 at) {
        const glm::ivec2 c = PixelOf(cam, at, image);
        int n = 0;
        for (int y = c.y - 15; y <= c.y + 15; ++y)
            for (int x = c.x - 50; x <= c.x + 50; ++x) {
                const glm::u8vec4 p =
                    image.At(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
                n += p.r > 225 && p.g > 225 && p.b > 225;
            }
        return n;
    };
    EXPECT_GT(white(open), 60) << "the floor does not hide its own label";
    // The body covers the hidden label's point on screen.
    const glm::ivec2 c = PixelOf(cam, hidden, image);
    const glm::u8vec4 there = image.At(c.x, c.y);
    EXPECT_GT(int(there.r), int(there.g) + 40)
        << "the body is in front: " << int(there.r) << "," << int(there.g);
    EXPECT_LT(white(hidden), 5);
}

} // namespace
} // namespace engine::testing
