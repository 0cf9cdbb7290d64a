#include <memory>
#include <string>
#include <vector>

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

// A HUD of `rows` rows, each a panel with a filled radial icon and a two-line price label. Returns
// the labels.
std::vector<engine::Text*> BuildHud(engine::World& world, int rows) {
    std::vector<engine::Text*> labels;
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
        labels.push_back(&text);
    }
    return labels;
}

// What changes between two frames of the HUD.
enum Change { kNothing, kOneLabel, kAllLabels };

// One whole frame: layout, the canvases' triangles (built again only for what changed; not at all
// headless) and ImGui::Render. Arguments: rows, Change, whether the frame is drawn (a renderer
// that draws: the triangles are built) or headless.
void BM_UiFrame(benchmark::State& state) {
    engine::testing::ResetGlobals();
    engine::World world(std::make_unique<engine::VirtualClock>());
    auto& ui = world.System<engine::UiSystem>();
    const auto change = Change(state.range(1));
    ui.SetAlwaysBuildGeometry(state.range(2) != 0);
    const std::vector<engine::Text*> labels = BuildHud(world, int(state.range(0)));
    // Prices as game code writes them: same length each time, so no label grows.
    std::vector<std::string> prices[2];
    for (size_t i = 0; i < labels.size(); ++i) {
        prices[0].push_back(std::to_string(100 + i % 900) + "<sprite name=Money>\nUpgrade");
        prices[1].push_back(std::to_string(999 - i % 900) + "<sprite name=Money>\nUpgrade");
    }
    int flip = 0;
    auto frame = [&] {
        flip ^= 1;
        if (change == kOneLabel) labels[labels.size() / 2]->text = prices[flip][labels.size() / 2];
        if (change == kAllLabels)
            for (size_t i = 0; i < labels.size(); ++i)
                labels[i]->text = prices[flip][i];
        world.Step();
    };
    for (int i = 0; i < 3; ++i)
        frame();
    size_t allocations = 0;
    const uint64_t builds = ui.GeometryBuilds();
    for (auto _ : state) {
        engine::testing::ScopedAllocCount count;
        frame();
        allocations += count.Count();
    }
    const double frames = double(state.iterations());
    state.counters["allocs/frame"] = benchmark::Counter(double(allocations) / frames);
    state.counters["builds/frame"] = benchmark::Counter(double(ui.GeometryBuilds() - builds) / frames);
    engine::testing::ResetGlobals();
}
BENCHMARK(BM_UiFrame)
    ->ArgNames({"rows", "change", "drawn"})
    ->ArgsProduct({{20, 200}, {kNothing, kOneLabel, kAllLabels}, {1, 0}});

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
