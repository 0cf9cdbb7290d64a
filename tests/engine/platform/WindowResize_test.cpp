// A window resized between frames, as a person drags its border: the HUD and the world labels
// must look as they did before, only scaled to the new width.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/render/WorldText.h"
#include "engine/runner/Runner.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "tests/common/GlProfile.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/render/SceneKit.h"

namespace engine::testing {
namespace {

struct ResizeCase {
    const char* name;
    glm::ivec2 from, to; // window units
};

// The offscreen driver keeps the surface it was made with, so the window opens at the largest
// size and every case shrinks into it.
constexpr glm::ivec2 kLargest{1080, 1920};

class WindowResize : public TestWorld, public ::testing::WithParamInterface<ResizeCase> {
protected:
    void SetUp() override {
        Screen::ResetForTests();
        UiScreen::Reset();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        world().System<UiSystem>();
        try {
            RunnerOptions options;
            options.window.hidden = true;
            options.window.profile = TestGlProfile();
            options.window.width = kLargest.x;
            options.window.height = kLargest.y;
            _runner = std::make_unique<Runner>(options);
        } catch (const WindowError& e) {
            GTEST_SKIP() << "no OpenGL window here: " << e.what();
        }
        Screen::SetTargetFrameRate(-1);          // no pacing in a test
        Screen::SetResolution(720, 1280, false); // the game's logical width
        _runner->Attach(world());
    }

    void TearDown() override {
        // The World's renderer holds GL objects of the runner's window.
        EndWorld();
        _runner.reset();
        UiScreen::Reset();
        Screen::ResetForTests();
    }

    PixelImage Shoot(const std::string& name) {
        for (int i = 0; i < 3; ++i)
            _runner->Frame(world());
        const char* dir = std::getenv("GS_TEST_BINARY_DIR");
        const std::filesystem::path path =
            std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / name;
        world().System<Renderer>().RequestScreenshot(path.string());
        _runner->Frame(world());
        PixelImage image;
        EXPECT_TRUE(ReadPng(path.string(), image)) << path;
        return image;
    }

    // White pixels in a logical-pixel rectangle of the picture, per logical pixel.
    static float WhiteShare(const PixelImage& image, glm::vec2 min, glm::vec2 size) {
        const float k = float(image.width) / float(Screen::Width());
        const glm::ivec2 a = glm::max(glm::ivec2(min * k), glm::ivec2(0));
        const glm::ivec2 b = glm::min(glm::ivec2((min + size) * k), glm::ivec2(image.width, image.height));
        int n = 0;
        for (int y = a.y; y < b.y; ++y)
            for (int x = a.x; x < b.x; ++x) {
                const glm::u8vec4 p = image.At(x, y);
                n += p.r > 200 && p.g > 200 && p.b > 200;
            }
        return float(n) / (k * k * size.x * size.y);
    }

    // The mean colour of a logical-pixel rectangle of the picture.
    static glm::vec3 Mean(const PixelImage& image, glm::vec2 min, glm::vec2 size) {
        const float k = float(image.width) / float(Screen::Width());
        const glm::ivec2 a = glm::ivec2(min * k), b = glm::max(glm::ivec2((min + size) * k), a + 1);
        glm::vec3 sum(0.0f);
        for (int y = a.y; y < b.y; ++y)
            for (int x = a.x; x < b.x; ++x)
                sum += glm::vec3(glm::vec4(image.At(x, y)));
        return sum / float((b.x - a.x) * (b.y - a.y));
    }

    std::unique_ptr<Runner> _runner;
};

Object& Element(World& world, const char* name, Object& parent, glm::vec2 pos, glm::vec2 size) {
    Object& o = world.CreateObject(name, &parent);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = glm::vec2(0.0f);
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
}

TEST_P(WindowResize, HudAndLabelsLookAsBefore) {
    auto* window = _runner->GetWindow();
    window->Resize(GetParam().from.x, GetParam().from.y);

    // A light floor, a world label on it, and a HUD: a dark pill with a white amount, a light
    // panel with a dark title.
    MakeLight(world());
    Camera& cam = MakeCamera(world(), {0.0f, 10.0f, -6.0f}, {0.0f, 0.0f, 1.0f});
    MeshPart(world(), nullptr, "Floor", MeshKind::Plane, {60, 0, 60}, {0, 0, 0},
             Color(0.2f, 0.2f, 0.25f, 1.0f));
    Object& label = world().CreateObject("Label");
    label.GetTransform().SetPosition({0.0f, 0.1f, -1.0f}); // below the HUD, also in landscape
    auto& price = label.AddComponent<WorldText>();
    price.text = "BUILD 10";
    price.size = 0.8f;
    price.outline = false;

    Object& hud = world().CreateObject("HUD");
    hud.AddComponent<Canvas>();
    hud.AddComponent<CanvasScaler>().referenceResolution = {720, 1280};
    Object& pill = Element(world(), "Pill", hud, {20, 20}, {240, 80});
    pill.AddComponent<Image>().color = Color(0.1f, 0.15f, 0.2f, 1.0f);
    Object& amount = Element(world(), "Amount", pill, {10, 0}, {220, 80});
    auto& amountText = amount.AddComponent<Text>();
    amountText.text = "1250";
    amountText.fontSize = 64;
    amountText.bold = true;
    amountText.alignment = TextAnchor::MiddleCenter;
    Object& panel = Element(world(), "Panel", hud, {20, 120}, {680, 120});
    panel.AddComponent<Image>().color = Color(0.7f, 0.72f, 0.75f, 1.0f);
    Object& title = Element(world(), "Title", panel, {20, 20}, {640, 80});
    auto& titleText = title.AddComponent<Text>();
    titleText.text = "Pick up the cash";
    titleText.fontSize = 56;
    titleText.color = Color(0.1f, 0.15f, 0.2f, 1.0f);
    titleText.alignment = TextAnchor::MiddleLeft;

    const PixelImage before = Shoot(std::string("resize_") + GetParam().name + "_before.png");
    auto labelBox = [&](glm::vec2& min, glm::vec2& size) {
        const glm::vec3 s = cam.WorldToScreenPoint(label.GetTransform().Position());
        // The label's height on screen follows the screen's height (the field of view is vertical).
        size = glm::vec2(700, 160) * float(Screen::Height()) / 1280.0f;
        min = glm::vec2(s) - size * 0.5f;
    };
    glm::vec2 boxMin, boxSize;
    labelBox(boxMin, boxSize);
    const float labelBefore = WhiteShare(before, boxMin, boxSize);
    ASSERT_GT(labelBefore, 0.02f) << "the label is drawn at all";
    const glm::vec3 amountBefore = Mean(before, {30, 30}, {220, 60});
    const glm::vec3 titleBefore = Mean(before, {40, 140}, {600, 80});

    window->Resize(GetParam().to.x, GetParam().to.y);
    const PixelImage after = Shoot(std::string("resize_") + GetParam().name + "_after.png");
    ASSERT_EQ(after.width, GetParam().to.x);

    // In logical pixels the HUD did not move: the same rectangles hold the same mix of letters
    // and background (the letters are drawn at another size, so only about the same).
    for (const auto& [what, b, a] : {std::tuple{"amount", amountBefore, Mean(after, {30, 30}, {220, 60})},
                                     std::tuple{"title", titleBefore, Mean(after, {40, 140}, {600, 80})}})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[c], b[c], 14.0f) << what << ", channel " << c;
    // The label is still drawn in white letters (not blocks in the letters' places).
    labelBox(boxMin, boxSize);
    EXPECT_GT(WhiteShare(after, boxMin, boxSize), 0.5f * labelBefore);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowResize,
                         ::testing::Values(ResizeCase{"wider", {540, 960}, {800, 960}},
                                           ResizeCase{"landscape", {540, 960}, {960, 540}},
                                           ResizeCase{"phone", {540, 960}, {1080, 1920}},
                                           ResizeCase{"narrower", {800, 960}, {541, 960}},
                                           ResizeCase{"slightly", {540, 960}, {700, 960}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace engine::testing
