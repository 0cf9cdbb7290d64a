/*
 * Drives a slider by pointer and by code and checks its value, its notifications and the place of
 * its handle. The fixture subscribes once and collects each reported value in order, so a missing
 * or extra notification shows up as a different list. The template test builds a world of its own,
 * because it is about what a copied slider shares with its source.
 */
#include <gtest/gtest.h>

#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Object;

class SliderTest : public engine::testing::UiFixture {
protected:
    // A 400-unit track at (100, 500) with a handle in a slide area the size of the track.
    SliderTest() {
        Object& canvas = MakeCanvas("canvas");
        Object& track = MakeImage("track", canvas, {100, 500}, {400, 40});
        slider = &track.AddComponent<engine::Slider>();
        Object& area = Make("area", &track);
        auto& art = area.AddComponent<engine::RectTransform>();
        // Stretched anchors with no size difference make the area exactly as large as the track,
        // so a fraction of the area is the same fraction of the track.
        art.anchorMin = {0, 0};
        art.anchorMax = {1, 1};
        art.sizeDelta = {0, 0};
        Object& handle = MakeImage("handle", area, {0, 0}, {30, 30});
        auto& hrt = *handle.GetComponent<engine::RectTransform>();
        // With the pivot in the middle, the handle's centre marks the value, which is what the
        // tests measure.
        hrt.pivot = {0.5f, 0.5f};
        slider->handleRect = &hrt;
        slider->OnValueChanged().Subscribe(engine::Delegate<void(float)>::Bind<&SliderTest::Changed>(this));
    }

public:
    // Public because the test bodies are derived classes that name &SliderTest::Changed, and C++
    // does not let them take the address of a protected member through the base class.
    void Changed(float v) { values.push_back(v); }

protected:
    engine::Slider* slider = nullptr;
    std::vector<float> values;
};

TEST_F(SliderTest, PressJumpsAndDragFollowsThePointer) {
    EXPECT_TRUE(Down({400, 520}));
    // The value is the distance along the track: (400 - 100) / 400 = 0.75. At x = 200 it is 0.25,
    // and x = 50 would give -0.125, which becomes 0.
    EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
    Move({200, 600}); // past the drag threshold; below the track still maps along it
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    Move({50, 520});
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f) << "clamped at the start";
    Up({50, 520});
    EXPECT_EQ(values, (std::vector<float>{0.75f, 0.25f, 0.0f}));

    slider->SetValue(0.5f);
    StepFrames(1);
    const engine::UiRect handle = slider->handleRect->Rect();
    // Half of 400 from the track's start is 100 + 200 = 300.
    EXPECT_NEAR(handle.Center().x, 300.0f, 1e-3f) << "the handle sits at the value";
}

TEST_F(SliderTest, ValueChangedFiresOnlyOnARealChange) {
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    slider->SetValue(3.4f);
    slider->SetValue(3.2f); // rounds to the same 3
    slider->SetValueWithoutNotify(7);
    slider->SetValue(42); // clamped
    // The silent change to 7 is not reported, yet it counts as the current value. 42 is then cut
    // to 10, which differs from 7 and is reported.
    EXPECT_EQ(values, (std::vector<float>{3.0f, 10.0f}));

    // Bound through the fixture's own type, like the subscription: the same method on the same object.
    slider->OnValueChanged().Unsubscribe(
        engine::Delegate<void(float)>::Bind<&SliderTest::Changed>(static_cast<SliderTest*>(this)));
    // Goes from 10 to 1, a real change that would add a third value if the delegate were still
    // subscribed.
    slider->SetValue(1);
    EXPECT_EQ(values.size(), 2u) << "an equal delegate unsubscribes";
}

TEST(SliderTemplate, CopyDrivesItsOwnHandleAndStartsWithoutSubscribers) {
    // No fixture prepares this test, so it clears the global state itself before it makes its
    // world.
    engine::testing::ResetGlobals();
    engine::World world(std::make_unique<engine::VirtualClock>());
    Object& tpl = world.CreateTemplate("screen");
    tpl.AddComponent<engine::Canvas>();
    Object& track = world.CreateObject("track", &tpl);
    track.AddComponent<engine::RectTransform>();
    auto& slider = track.AddComponent<engine::Slider>();
    Object& handle = world.CreateObject("handle", &track);
    slider.handleRect = &handle.AddComponent<engine::RectTransform>();
    int calls = 0;
    slider.OnValueChanged().Subscribe([&calls](float) { ++calls; });

    Object& copy = world.Instantiate(tpl);
    auto* copied = copy.GetTransform().Find("track")->GetObject().GetComponent<engine::Slider>();
    ASSERT_NE(copied, nullptr);
    // The reference has to point into the copy. If it still pointed at the template, moving the
    // copied slider would move the template's handle.
    EXPECT_EQ(&copied->handleRect->GetObject(), &copy.GetTransform().Find("track/handle")->GetObject());
    copied->SetValue(1.0f);
    // The value did change, so zero calls means that the subscription was not copied along.
    EXPECT_EQ(calls, 0);
    // The value reaches the handle as a horizontal anchor, and SetValue applies it at once,
    // without a frame.
    EXPECT_EQ(copied->handleRect->anchorMin.x, 1.0f);
    EXPECT_EQ(slider.handleRect->anchorMin.x, 0.5f) << "the template's handle is untouched";
}

TEST_F(SliderTest, NotInteractableIgnoresPointers) {
    slider->interactable = false;
    // The same press gives 0.75 on an interactable slider.
    Tap({400, 520});
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
    EXPECT_TRUE(values.empty());
}

} // namespace
