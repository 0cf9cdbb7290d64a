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

namespace {

using engine::Object;

class UiSystemTest : public engine::testing::UiFixture {};

TEST_F(UiSystemTest, FrameRunsAroundTheGuiPassAndLeavesDrawDataInLogicalPixels) {
    const auto names = world().HookNames(engine::Phase::PostLateUpdate);
    const auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_EQ(at("UINewFrame") + 1, at("Gui"));
    EXPECT_EQ(at("UI"), std::ptrdiff_t(names.size()) - 1);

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

    auto frame = [&] {
        Tap({300, 300});
        Down({300, 1020});
        Move({400, 1020});
        Up({400, 1020});
        StepFrames(1);
    };
    for (int i = 0; i < 3; ++i)
        frame();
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
    const size_t vertices = size_t(ImGui::GetDrawData()->TotalVtxCount);

    engine::UiScreen::Set({720, 1280}, 2.0f); // a phone: two device pixels per logical one
    StepFrames(1);
    EXPECT_NE(ui().FontAtlasGeneration(), before) << "the renderer uploads the atlas again";
    EXPECT_EQ(size_t(ImGui::GetDrawData()->TotalVtxCount), vertices) << "the same text, in logical pixels";
    EXPECT_FLOAT_EQ(ImGui::GetFont()->FontSize * ImGui::GetFont()->Scale, 34.0f) << "widgets keep their size";
}

// Whichever of the two a World makes first, the UI's frame ends before the renderer draws it.
TEST(UiSystemOrder, UiMadeAfterTheRendererStillEndsBeforeItDraws) {
    engine::UiScreen::Reset();
    engine::World world(std::make_unique<engine::VirtualClock>(1.0 / 60));
    int uiFramesSeenByRender = 0;
    auto& renderer = world.System<engine::Renderer>();
    renderer.SetUiDrawCallback(
        [&] { uiFramesSeenByRender += engine::UiSystem::Current()->InFrame() ? 0 : 1; });
    world.System<engine::UiSystem>();
    EXPECT_EQ(world.HookNames(engine::Phase::PostLateUpdate),
              (std::vector<std::string>{"UINewFrame", "Gui", "UI", "Render"}));
    world.Step();
    EXPECT_EQ(uiFramesSeenByRender, 1);
    engine::UiScreen::Reset();
}

TEST_F(UiSystemTest, OnlyOneAtATime) {
    EXPECT_THROW(world().AddSystem<engine::UiSystem>(), std::logic_error);
    EXPECT_EQ(engine::UiSystem::Current(), &ui());
}

} // namespace
