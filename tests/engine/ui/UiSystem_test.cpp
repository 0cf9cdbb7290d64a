/*
 * Builds small canvases in a world on a virtual clock, steps whole frames, then reads Dear ImGui's
 * draw data, the system's build counter and an allocation counter to see what the UI did. Fixture
 * tests switch geometry building on; the headless test leaves it off and follows pointer events
 * through a log written by probes. The retained cases start from one settled scene, apply one
 * change and compare build counts and a hash of the drawn triangles. Screen settings live outside
 * the world, so tests without the fixture must reset them themselves.
 */
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/render/Renderer.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include "tests/common/AllocCounter.h"
#include "tests/engine/ui/Probe.h"
#include "tests/engine/ui/UiFixture.h"
#include <glm/gtc/quaternion.hpp>

namespace {

using engine::Object;

class UiSystemTest : public engine::testing::UiFixture {};

TEST_F(UiSystemTest, FrameRunsAroundTheGuiPassAndLeavesDrawDataInLogicalPixels) {
    const auto names = world().HookNames(engine::Phase::PostLateUpdate);
    // A name that is not hooked gives names.size(). That can never equal the last index, and one
    // more than it exceeds anything the Gui lookup can return, so a missing UI or UINewFrame hook
    // fails below.
    const auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_EQ(at("UINewFrame") + 1, at("Gui"));
    EXPECT_EQ(at("UI"), std::ptrdiff_t(names.size()) - 1);

    // Set before the step so that the new frame picks it up. The display size stays in logical
    // pixels, 720 by 1440; the 0.75 appears as the framebuffer scale, which makes 540 by 1080
    // device pixels.
    engine::UiScreen::Set({720, 1440}, 0.75f);
    StepFrames(1);
    ImDrawData* dd = ImGui::GetDrawData();
    ASSERT_TRUE(dd && dd->Valid);
    EXPECT_EQ(dd->DisplaySize.x, 720.0f);
    EXPECT_EQ(dd->DisplaySize.y, 1440.0f);
    EXPECT_EQ(dd->FramebufferScale.x, 0.75f);
}

TEST_F(UiSystemTest, WarmFrameAndPointerRoutingAllocateNothing) {
    auto coin = std::make_shared<engine::Sprite>();
    coin->shape = engine::SpriteShape::Circle;
    coin->glyph = "$";
    // Registered under the name used by the sprite tag in the labels, so the counted frame also
    // covers text with an inline sprite.
    engine::Resources::Add("Money", coin);

    Object& canvas = MakeCanvas("hud");
    canvas.AddComponent<engine::CanvasScaler>();
    std::vector<std::string> log;
    Object& view = MakeImage("list", canvas, {0, 200}, {720, 600});
    auto& scroll = view.AddComponent<engine::ScrollView>();
    Object& content = Make("content", &view);
    Place(content, {0, 0}, {720, 0});
    content.AddComponent<engine::LayoutGroup>().fitToContents = true;
    scroll.content = content.GetComponent<engine::RectTransform>();
    // Thirty rows of 90 units need at least 2700 units in a view 600 high, so the list is much
    // longer than what it shows. The rows mix radial fills, two-line text and probes to exercise
    // several kinds of graphic in one frame.
    for (int i = 0; i < 30; ++i) {
        Object& row = MakeImage("row", content, {0, 0}, {720, 90});
        auto& bar = *MakeImage("bar", row, {10, 10}, {300, 30}).GetComponent<engine::Image>();
        bar.fillMethod = engine::FillMethod::Radial360;
        bar.fillAmount = 0.3f;
        bar.sprite = coin;
        Object& label = Make("label", &row);
        Place(label, {320, 10}, {380, 70});
        label.AddComponent<engine::Text>().text = "Wheels 120<sprite name=Money>\nnext level";
        row.AddComponent<engine::testing::Probe>("row", log);
    }
    Object& track = MakeImage("slider", canvas, {100, 1000}, {500, 40});
    track.AddComponent<engine::Slider>();

    // One round of input and drawing. In canvas units the tap lands inside the list (y 200 to
    // 800), and the drag from x 300 to 400 stays on the slider's track (x 100 to 600, y 1000 to
    // 1040).
    auto frame = [&] {
        Tap({300, 300});
        Down({300, 1020});
        Move({400, 1020});
        Up({400, 1020});
        StepFrames(1);
    };
    // Warm-up rounds: buffers that grow on first use reach their working size here, outside the
    // count.
    for (int i = 0; i < 3; ++i)
        frame();
    // Probes append to this log during the counted round. Without spare room, growth of the vector
    // itself would show up as an allocation and be blamed on the UI.
    log.reserve(log.size() + 100);
    engine::testing::ScopedAllocCount count;
    frame();
    EXPECT_EQ(count.Count(), 0u);
}

TEST_F(UiSystemTest, SharperScreenRebuildsTheFontsBetweenFrames) {
    Object& canvas = MakeCanvas("canvas");
    Object& label = Make("label", &canvas);
    Place(label, {0, 0}, {400, 60});
    label.AddComponent<engine::Text>().text = "Level 3";
    StepFrames(1);
    const uint32_t before = ui().FontAtlasGeneration();
    // Kept as a number because the draw data belongs to ImGui and is replaced by the next frame.
    const size_t vertices = size_t(ImGui::GetDrawData()->TotalVtxCount);

    engine::UiScreen::Set({720, 1280}, 2.0f); // a phone: two device pixels per logical one
    StepFrames(1);
    EXPECT_NE(ui().FontAtlasGeneration(), before) << "the renderer uploads the atlas again";
    EXPECT_EQ(size_t(ImGui::GetDrawData()->TotalVtxCount), vertices) << "the same text, in logical pixels";
    // FontSize is the size baked into the atlas and Scale the factor applied when drawing. A
    // sharper atlas must therefore come with a smaller scale: a baked size of 68, for instance,
    // would need 0.5 to stay at 34.
    EXPECT_FLOAT_EQ(ImGui::GetFont()->FontSize * ImGui::GetFont()->Scale, 34.0f) << "widgets keep their size";
}

// Whichever of the two a World makes first, the UI's frame ends before the renderer draws it.
TEST(UiSystemOrder, UiMadeAfterTheRendererStillEndsBeforeItDraws) {
    // A plain TEST has no fixture to restore the screen, so it is reset on entry and again at the
    // end.
    engine::UiScreen::Reset();
    engine::World world(std::make_unique<engine::VirtualClock>(1.0 / 60));
    int uiFramesSeenByRender = 0;
    auto& renderer = world.System<engine::Renderer>();
    // The UI system does not exist yet. The callback may refer to it because Current() is looked
    // up when the callback runs, during the step below. It adds 1 if the UI frame has already
    // ended and 0 if it is still open.
    renderer.SetUiDrawCallback(
        [&] { uiFramesSeenByRender += engine::UiSystem::Current()->InFrame() ? 0 : 1; });
    world.System<engine::UiSystem>();
    EXPECT_EQ(world.HookNames(engine::Phase::PostLateUpdate),
              (std::vector<std::string>{"UINewFrame", "Gui", "UI", "Render"}));
    world.Step();
    // Exactly 1 proves two things: the callback ran during the single step, and the UI frame was
    // closed by then.
    EXPECT_EQ(uiFramesSeenByRender, 1);
    engine::UiScreen::Reset();
}

// A panel in a fading group, with a column (centred, so a new child moves the others) of a label
// and a filled bar: three graphics.
class UiRetainedTest : public engine::testing::UiFixture {
public:
    void SetUp() override {
        coin->shape = engine::SpriteShape::Circle;
        ring->shape = engine::SpriteShape::Ring;
        canvas = &MakeCanvas("hud");
        canvas->AddComponent<engine::CanvasScaler>();
        panel = &MakeImage("panel", *canvas, {20, 20}, {400, 400}, engine::Color(0.2f, 0.2f, 0.2f, 1.0f));
        group = &panel->AddComponent<engine::CanvasGroup>();
        column = &Make("column", panel);
        Place(*column, {0, 0}, {400, 400});
        auto& layout = column->AddComponent<engine::LayoutGroup>();
        layout.childAlignment = engine::TextAnchor::MiddleLeft;
        label = &Make("label", column);
        Place(*label, {0, 0}, {300, 60});
        text = &label->AddComponent<engine::Text>();
        text->text = "Wheels 120<sprite name=Money>";
        bar = &MakeImage("bar", *column, {0, 0}, {300, 30}, engine::Color(1, 0, 0, 1));
        fill = bar->GetComponent<engine::Image>();
        fill->sprite = coin;
        fill->fillMethod = engine::FillMethod::Horizontal;
        fill->fillAmount = 0.5f;
        // In place before the first step, so the label's tag has its sprite when the first frame
        // is built.
        engine::Resources::Add("Money", coin);
        // Lets layout and triangles settle, so the build count and hash that a test takes first
        // are a steady baseline.
        StepFrames(2);
    }

    // Being centred, the column shifts its other children to make room, so one added image leads
    // to three builds: its own, the label's and the bar's.
    Object& AddToColumn() { return MakeImage("new", *column, {0, 0}, {300, 30}); }

    // Everything the canvases draw: positions, texture coordinates and colours.
    static size_t DrawnHash() {
        // Multiplication binds tighter than ^, so the running hash is scaled before the next
        // vertex is mixed in. The result thus depends on the order of the vertices as well as
        // their values. Triangles dropped by the clip test in DrawnTriangles do not count.
        size_t h = 0;
        for (const auto& t : engine::testing::DrawnTriangles())
            for (const auto& v : t.v)
                h = h * 1000003u ^ std::hash<float>{}(v.pos.x) ^ std::hash<float>{}(v.pos.y) * 31u ^
                    std::hash<float>{}(v.uv.x) * 7u ^ std::hash<unsigned>{}(v.col) * 131u;
        return h;
    }

    std::shared_ptr<engine::Sprite> coin = std::make_shared<engine::Sprite>();
    std::shared_ptr<engine::Sprite> ring = std::make_shared<engine::Sprite>();
    Object *canvas = nullptr, *panel = nullptr, *column = nullptr, *label = nullptr, *bar = nullptr;
    engine::CanvasGroup* group = nullptr;
    engine::Text* text = nullptr;
    engine::Image* fill = nullptr;
};

struct RetainedCase {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture. They reach the scene through
    // the fixture passed in, which is why its members are public.
    void (*change)(UiRetainedTest&);
    uint64_t builds; // graphics whose triangles are built again
    bool redrawn;    // the picture changes
};

// WithParamInterface adds the parameter to a fixture that already derives from gtest's Test;
// TestWithParam would bring in a second Test base.
class UiRetainedChanges : public UiRetainedTest, public ::testing::WithParamInterface<RetainedCase> {};

TEST_P(UiRetainedChanges, RebuildOnlyWhatChanged) {
    const size_t before = DrawnHash();
    const uint64_t builds = ui().GeometryBuilds();
    GetParam().change(*this);
    StepFrames(1);
    // The counter runs on for the system's lifetime, so the difference from the baseline is
    // compared, not the total.
    EXPECT_EQ(ui().GeometryBuilds() - builds, GetParam().builds);
    EXPECT_EQ(DrawnHash() != before, GetParam().redrawn);
    // Once built, unchanged frames build nothing more (a layout that moves things by rounding
    // errors would rebuild something every frame).
    const uint64_t settled = ui().GeometryBuilds();
    StepFrames(3);
    EXPECT_EQ(ui().GeometryBuilds(), settled);
}

// The scene has three graphics: panel, label and bar. A change to one graphic's own look costs one
// build, while a change inherited from the panel or canvas costs three. The last argument turns
// each case's name into the test's suffix, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    UiSystem, UiRetainedChanges,
    ::testing::Values(
        RetainedCase{"Text", [](UiRetainedTest& t) { t.text->text = "Wheels 95<sprite name=Money>"; }, 1,
                     true},
        RetainedCase{"TextColor",
                     [](UiRetainedTest& t) {
                         t.text->color = {0, 1, 0, 1};
                     },
                     1, true},
        RetainedCase{"RendererColor",
                     [](UiRetainedTest& t) {
                         t.fill->SetRendererColor({0.5f, 0.5f, 0.5f, 1});
                     },
                     1, true},
        RetainedCase{"ParentGroupAlpha", [](UiRetainedTest& t) { t.group->alpha = 0.5f; }, 3, true},
        RetainedCase{
            "RectSize",
            [](UiRetainedTest& t) { t.bar->GetComponent<engine::RectTransform>()->sizeDelta.x = 320; }, 1,
            true},
        // The column centres its children: a taller label moves the bar too.
        RetainedCase{
            "RectSizeMovesSiblings",
            [](UiRetainedTest& t) { t.label->GetComponent<engine::RectTransform>()->sizeDelta.y = 80; }, 2,
            true},
        RetainedCase{"ParentMoved",
                     [](UiRetainedTest& t) {
                         // Built triangles hold final positions, so moving the panel from x 20 to
                         // 60 rebuilds the panel and both graphics inside it.
                         t.panel->GetComponent<engine::RectTransform>()->anchoredPosition.x = 60;
                     },
                     3, true},
        RetainedCase{"ParentTurned",
                     [](UiRetainedTest& t) {
                         // A turn of 0.3 radians (about 17 degrees) around z keeps the panel in
                         // its plane and leaves the sizes alone, yet it moves the vertices of all
                         // three graphics.
                         t.panel->GetTransform().SetLocalRotation(glm::angleAxis(0.3f, glm::vec3(0, 0, 1)));
                     },
                     3, true},
        RetainedCase{"LayoutGroupChildAdded", [](UiRetainedTest& t) { t.AddToColumn(); }, 3, true},
        RetainedCase{"Sprite", [](UiRetainedTest& t) { t.fill->sprite = t.ring; }, 1, true},
        RetainedCase{"FillAmount", [](UiRetainedTest& t) { t.fill->fillAmount = 0.75f; }, 1, true},
        RetainedCase{"CanvasScale",
                     [](UiRetainedTest& t) {
                         t.canvas->GetComponent<engine::CanvasScaler>()->referenceResolution = {360, 640};
                     },
                     3, true},
        RetainedCase{"ScreenSize",
                     [](UiRetainedTest&) {
                         // Widens the 720 screen to 800. The fixture's destructor resets the
                         // screen, so this does not reach the next test.
                         engine::UiScreen::Set({800, 1280});
                     },
                     3, true},
        // A disabled graphic draws nothing; enabled again, its kept triangles come back unbuilt.
        RetainedCase{"GraphicDisabled", [](UiRetainedTest& t) { t.fill->SetEnabled(false); }, 0, true},
        // Hiding the label moves the bar up (the column centres what is left).
        RetainedCase{"ObjectDeactivated", [](UiRetainedTest& t) { t.label->SetActive(false); }, 1, true},
        RetainedCase{"SameTextAgain",
                     [](UiRetainedTest& t) { t.text->text = std::string("Wheels 120<sprite name=Money>"); },
                     0, false},
        RetainedCase{"SameValuesAgain",
                     [](UiRetainedTest& t) {
                         // Writes the values the scene already has. Zero builds shows that a
                         // change is judged by comparing values, not by the fact that something
                         // was assigned.
                         t.fill->fillAmount = 0.5f;
                         t.fill->color = {1, 0, 0, 1};
                         t.group->alpha = 1.0f;
                         t.panel->GetComponent<engine::RectTransform>()->anchoredPosition = {20, 20};
                     },
                     0, false},
        RetainedCase{"Nothing", [](UiRetainedTest&) {}, 0, false}),
    [](const ::testing::TestParamInfo<RetainedCase>& i) { return std::string(i.param.name); });

TEST_F(UiRetainedTest, AGraphicEnabledAgainDrawsItsKeptTriangles) {
    const size_t whole = DrawnHash();
    fill->SetEnabled(false);
    StepFrames(1);
    // Taken after the frame with the bar disabled, so the comparison covers the enabling alone.
    const uint64_t builds = ui().GeometryBuilds();
    fill->SetEnabled(true);
    StepFrames(1);
    EXPECT_EQ(ui().GeometryBuilds(), builds);
    EXPECT_EQ(DrawnHash(), whole);
}

TEST_F(UiRetainedTest, AnElementDestroyedAfterAChangeIsGoneNextFrame) {
    const int vertices = ImGui::GetDrawData()->TotalVtxCount;
    // Leaves the label changed but not yet rebuilt when it is destroyed, so the next frame must
    // cope with a pending change whose owner has gone.
    text->text = "Wheels 125<sprite name=Money>";
    world().Destroy(*label);
    world().FlushDestroyed();
    StepFrames(1);
    EXPECT_LT(ImGui::GetDrawData()->TotalVtxCount, vertices);
    // The panel is grey and the bar red, so any opaque white triangle would have to be left over
    // from the label.
    EXPECT_EQ(engine::testing::OpaqueArea(engine::testing::DrawnTriangles(), 0xFFFFFF), 0.0f)
        << "no white ink";
}

TEST_F(UiRetainedTest, ACanvasDestroyedAfterAChangeDrawsNothingNextFrame) {
    text->text = "Wheels 125<sprite name=Money>";
    fill->fillAmount = 0.9f;
    world().Destroy(*canvas);
    world().FlushDestroyed();
    StepFrames(1);
    EXPECT_EQ(ImGui::GetDrawData()->TotalVtxCount, 0);
    // A second frame makes sure that nothing of the canvas comes back later.
    StepFrames(1);
    EXPECT_EQ(ImGui::GetDrawData()->TotalVtxCount, 0);
}

TEST_F(UiRetainedTest, UnchangedFramesAndShorterTextsAllocateNothing) {
    // The strings assigned below have at most 29 characters, so they fit the reserved 64 and the
    // assignment itself needs no memory. Whatever is counted comes from the frame.
    text->text.reserve(64);
    StepFrames(2);
    {
        engine::testing::ScopedAllocCount count;
        StepFrames(1);
        EXPECT_EQ(count.Count(), 0u) << "an unchanged frame";
    }
    // Goes from 29 characters down to 27 and back to 29, so the buffers must keep their room after
    // a shorter text.
    const char* prices[] = {"Wheels 125<sprite name=Money>", "Wheels 9<sprite name=Money>",
                            "Wheels 130<sprite name=Money>"};
    for (const char* p : prices) {
        const uint64_t builds = ui().GeometryBuilds();
        engine::testing::ScopedAllocCount count;
        text->text = p;
        StepFrames(1);
        EXPECT_EQ(count.Count(), 0u) << p;
        EXPECT_EQ(ui().GeometryBuilds(), builds + 1) << p;
    }
}

// Headless (a renderer that draws nowhere, as --headless runs): the layout runs and pointers reach
// buttons, but no triangles are built.
TEST(UiSystemHeadless, BuildsNoGeometryWhileClicksStillReachButtons) {
    // Without the fixture, the test clears shared state itself, before and after. The inner block
    // makes sure the world is destroyed before the closing resets.
    engine::testing::ResetGlobals();
    engine::UiScreen::Reset();
    {
        engine::World world(std::make_unique<engine::VirtualClock>(1.0 / 60));
        world.System<engine::Renderer>();
        // Unlike the fixture, this never calls SetAlwaysBuildGeometry, so the system keeps its own
        // choice for a renderer that draws nowhere.
        auto& ui = world.System<engine::UiSystem>();
        Object& canvas = world.CreateObject("hud");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::UiRaycaster>();
        Object& column = world.CreateObject("column", &canvas);
        auto& crt = column.AddComponent<engine::RectTransform>();
        crt.anchorMin = crt.anchorMax = crt.pivot = glm::vec2(0.0f);
        crt.sizeDelta = {400, 400};
        column.AddComponent<engine::LayoutGroup>().spacing = 10;
        std::vector<std::string> log;
        Object* buttons[2];
        for (int i = 0; i < 2; ++i) {
            Object& b = world.CreateObject(i == 0 ? "first" : "second", &column);
            auto& rt = b.AddComponent<engine::RectTransform>();
            rt.anchorMin = rt.anchorMax = rt.pivot = glm::vec2(0.0f);
            rt.sizeDelta = {200, 100};
            b.AddComponent<engine::Image>();
            b.AddComponent<engine::testing::Probe>(b.Name(), log);
            world.CreateObject("label", &b).AddComponent<engine::Text>().text = "Claim";
            buttons[i] = &b;
        }
        for (int i = 0; i < 3; ++i)
            world.Step();
        EXPECT_FALSE(ui.BuildsGeometry());
        EXPECT_EQ(ui.GeometryBuilds(), 0u);
        EXPECT_EQ(ImGui::GetDrawData()->TotalVtxCount, 0);
        // The column placed the second button below the first.
        EXPECT_EQ(buttons[1]->GetComponent<engine::RectTransform>()->Rect().min.y, 110.0f);
        // The first button takes 100 units and the spacing 10, so the second spans y 110 to 210
        // and contains the point at 150. The hit test therefore relies on the layout having run
        // without any triangles.
        EXPECT_TRUE(engine::UiEventSystem::HandlePointer({0, engine::UiPointerType::Down, {100, 150}}));
        EXPECT_TRUE(engine::UiEventSystem::HandlePointer({0, engine::UiPointerType::Up, {100, 150}}));
        world.Step();
        // The log is shared by both probes, so this also shows that the first button received
        // nothing.
        EXPECT_EQ(log, (std::vector<std::string>{"second.down", "second.up", "second.click"}));
        EXPECT_EQ(ui.GeometryBuilds(), 0u);
    }
    engine::testing::ResetGlobals();
    engine::UiScreen::Reset();
}

TEST_F(UiSystemTest, OnlyOneAtATime) {
    // The rejected second system must not replace the first as Current(), which the next line
    // checks.
    EXPECT_THROW(world().AddSystem<engine::UiSystem>(), std::logic_error);
    EXPECT_EQ(engine::UiSystem::Current(), &ui());
}

} // namespace
