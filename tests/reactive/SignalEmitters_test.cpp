/*
 * Drives UI elements that send signals to the model: a clickable image through simulated pointer
 * events and a slider through direct SetValue calls. Build places the element below a ModelViews
 * model whose handlers count clicks and record slider values, so the tests read the outcome from
 * `model`. The click tests step the world once between building and the first pointer event.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "reactive/VMImage.h"
#include "tests/reactive/ViewFixture.h"
#include "tween/VMBindSlider.h"

namespace {

using engine::Object;
using engine::UiPointerType;

// A full-screen canvas below the model, and a 100 x 100 button at the top left.
class SignalEmitters : public test::ViewFixture {
protected:
    // The screen and the event system are reached through static calls, so their state outlives a
    // fixture and has to be reset for each test.
    SignalEmitters() {
        world().System<engine::UiSystem>();
        engine::UiScreen::Reset();
        engine::UiEventSystem::Reset();
    }
    ~SignalEmitters() override { engine::UiEventSystem::Reset(); }

    // Anchors and pivot at zero with a size of 100 make (50, 50) the middle of the button and put
    // (400, 400) outside it.
    Object& Button() {
        return Build(R"({"RectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                         "sizeDelta": [100, 100]}},
                        {"Image": {"color": [0, 1, 0]}}, {"VMImageClick": {"method": "BtnClick"}})",
                     R"({"Canvas": {}}, {"UiRaycaster": {}})");
    }
    static void Pointer(UiPointerType type, glm::vec2 at) {
        engine::UiEventSystem::HandlePointer({0, type, at});
    }
};

TEST_F(SignalEmitters, ImageClickTintsWhilePressedAndSignalsAClickOnTheElement) {
    Object& button = Button();
    world().Step();
    auto& image = *button.GetComponent<engine::Image>();

    Pointer(UiPointerType::Down, {50, 50});
    EXPECT_EQ(image.RendererColor(), game::VMImageClick::kPressed);
    EXPECT_EQ(image.color, glm::vec4(0, 1, 0, 1)) << "the element's own colour is kept";
    Pointer(UiPointerType::Up, {50, 50});
    EXPECT_EQ(image.RendererColor(), glm::vec4(1));
    EXPECT_EQ(model->clicks, 1);
}

TEST_F(SignalEmitters, ImageClickReleasedOutsideRestoresTheTintButSendsNothing) {
    Object& button = Button();
    world().Step();
    auto& image = *button.GetComponent<engine::Image>();

    Pointer(UiPointerType::Down, {50, 50});
    Pointer(UiPointerType::Move, {400, 400});
    EXPECT_EQ(image.RendererColor(), game::VMImageClick::kPressed);
    Pointer(UiPointerType::Up, {400, 400});
    EXPECT_EQ(image.RendererColor(), glm::vec4(1));
    EXPECT_EQ(model->clicks, 0);
}

TEST_F(SignalEmitters, BindSliderSendsOnlyChangesAfterItsFirstTenthOfASecond) {
    Object& view = Build(R"({"RectTransform": {}}, {"Slider": {}}, {"VMBindSlider": {"method": "OnSlide"}})");
    auto& slider = *view.GetComponent<engine::Slider>();
    auto& emitter = *view.GetComponent<game::VMBindSlider>();
    slider.SetValue(0.1f);
    StepFrames(5); // 0.083 s
    slider.SetValue(0.2f);
    EXPECT_FALSE(emitter.Listening());
    StepFrames(2); // 0.117 s
    EXPECT_TRUE(emitter.Listening());
    slider.SetValue(0.3f);
    slider.SetValue(0.3f); // no change, no signal
    slider.SetValue(0.4f);
    EXPECT_EQ(model->slides, (std::vector<float>{0.3f, 0.4f}));

    world().Destroy(emitter);
    world().Step();
    EXPECT_EQ(slider.OnValueChanged().Count(), 0u);
}

TEST_F(SignalEmitters, BindSliderDestroyedBeforeItListensLeavesNothingBehind) {
    Object& view = Build(R"({"Slider": {}}, {"VMBindSlider": {"method": "OnSlide"}})");
    world().Step();
    // The parent is the model's object, so the view and its emitter go with it, one frame into the
    // 0.1 s delay.
    world().Destroy(view.GetTransform().Parent()->GetObject());
    // The delay runs out here: a tween left running would call into the freed emitter, which the
    // sanitizer build reports.
    StepFrames(10);
}

} // namespace
