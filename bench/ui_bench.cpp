#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiSystem.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/TestWorld.h"

namespace {

// A HUD of `rows` rows, each a panel with a filled radial icon and a two-line price label.
void BuildHud(engine::World& world, int rows) {
    auto coin = std::make_shared<engine::Sprite>();
    coin->shape = engine::SpriteShape::Circle;
    coin->glyph = std::string(1, '$'); // = "$" draws a false -Wrestrict from GCC 12 at -O2
    engine::Resources::Add("Money", coin);
    engine::Object& canvas = world.CreateObject("hud");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::UiRaycaster>();
    canvas.AddComponent<engine::CanvasScaler>();
    engine::Object& column = world.CreateObject("column", &canvas);
    auto& crt = column.AddComponent<engine::RectTransform>();
    crt.anchorMin = {0, 0};
    crt.anchorMax = {1, 1};
    crt.sizeDelta = {0, 0};
    column.AddComponent<engine::LayoutGroup>().stretchChildren = true;
    for (int i = 0; i < rows; ++i) {
        engine::Object& row = world.CreateObject("row", &column);
        row.AddComponent<engine::RectTransform>().sizeDelta = {0, 60};
        row.AddComponent<engine::Image>().color = {0.1f, 0.1f, 0.1f, 0.8f};
        engine::Object& icon = world.CreateObject("icon", &row);
        auto& irt = icon.AddComponent<engine::RectTransform>();
        irt.anchorMin = irt.anchorMax = {0, 0.5f};
        irt.anchoredPosition = {40, 0};
        irt.sizeDelta = {48, 48};
        auto& image = icon.AddComponent<engine::Image>();
        image.sprite = coin;
        image.fillMethod = engine::FillMethod::Radial360;
        image.fillAmount = 0.7f;
        engine::Object& label = world.CreateObject("label", &row);
        auto& lrt = label.AddComponent<engine::RectTransform>();
        lrt.anchorMin = {0, 0};
        lrt.anchorMax = {1, 1};
        lrt.sizeDelta = {-100, 0};
        lrt.anchoredPosition = {40, 0};
        auto& text = label.AddComponent<engine::Text>();
        text.fontSize = 24;
        text.text = std::to_string(i * 25) + "<sprite name=Money>\nUpgrade";
    }
}

// One whole frame: layout, drawing into ImGui's draw lists and ImGui::Render.
void BM_UiFrame(benchmark::State& state) {
    engine::testing::ResetGlobals();
    engine::World world(std::make_unique<engine::VirtualClock>());
    world.System<engine::UiSystem>();
    BuildHud(world, int(state.range(0)));
    for (int i = 0; i < 3; ++i)
        world.Step();
    size_t allocations = 0;
    for (auto _ : state) {
        engine::testing::ScopedAllocCount count;
        world.Step();
        allocations += count.Count();
    }
    state.counters["allocs/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    engine::testing::ResetGlobals();
}
BENCHMARK(BM_UiFrame)->Arg(20)->Arg(200);

// Routing one tap (down and up): two layout passes and hit tests.
void BM_UiTap(benchmark::State& state) {
    engine::testing::ResetGlobals();
    engine::World world(std::make_unique<engine::VirtualClock>());
    world.System<engine::UiSystem>();
    BuildHud(world, int(state.range(0)));
    world.Step();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            engine::UiEventSystem::HandlePointer({0, engine::UiPointerType::Down, {300, 30}}));
        benchmark::DoNotOptimize(
            engine::UiEventSystem::HandlePointer({0, engine::UiPointerType::Up, {300, 30}}));
    }
    engine::testing::ResetGlobals();
}
BENCHMARK(BM_UiTap)->Arg(20)->Arg(200);

} // namespace
