/*
 * Checks the joystick on a 720 by 1280 UI with simulated touches and injected keys, and checks
 * that a tap also reaches objects in the world. The fixture builds a transparent full-screen
 * surface that carries the touch component, a base and a knob, and registers a listener that
 * records each state. The tests then send touches or keys and compare the recorded sequence of
 * Press, Move and Release, and where it matters the knob's position. One listener can be
 * registered at a time, and it has to be in place before input is sent.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "player/IClickable.h"
#include "player/ServiceCamera.h"
#include "player/ServiceInputTouch.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using namespace game;

struct Listener {
    std::vector<JoystickState> states;
    void On(JoystickState s) { states.push_back(s); }
    // Each call builds a new callback for the same method and object. The listener must stay at
    // its address while it is registered.
    JoystickListener Cb() { return JoystickListener::Bind<&Listener::On>(this); }
};

class JoystickTest : public engine::testing::UiFixture {
protected:
    // Members are initialised in this order, so the canvas exists before the images that take it
    // as their parent.
    engine::Object& canvas = MakeCanvas("HUD");
    engine::Object& surface = MakeImage("JoystickSurface", canvas, {0, 0}, {720, 1280}, engine::Color(0, 0, 0, 0));
    engine::Object& base = MakeImage("Base", canvas, {0, 0}, {160, 160});
    engine::Object& knob = MakeImage("Knob", canvas, {0, 0}, {60, 60});
    ServiceInputTouch* touch = nullptr;
    Listener listener;

    JoystickTest() {
        LoopUtil::Install();
        surface.GetTransform().SetAsFirstSibling(); // behind everything else
        base.GetComponent<engine::Image>()->raycastTarget = false;
        base.GetComponent<engine::RectTransform>()->pivot = glm::vec2(0.5f); // centred under the finger
        knob.GetComponent<engine::RectTransform>()->pivot = glm::vec2(0.5f);
        knob.GetComponent<engine::Image>()->raycastTarget = false;
        // Inactive until anchor and stick are set, so the component doesn't start without them.
        surface.SetActive(false);
        touch = &surface.AddComponent<ServiceInputTouch>();
        touch->anchor = base.GetComponent<engine::RectTransform>();
        touch->stick = knob.GetComponent<engine::RectTransform>();
        surface.SetActive(true);
        touch->Register(listener.Cb());
        world().Step();
    }
    glm::vec2 KnobCentre() { return knob.GetComponent<engine::RectTransform>()->Rect().Center(); }
};

TEST_F(JoystickTest, DragValuesAndTheKnobClamp) {
    EXPECT_FALSE(base.ActiveSelf()) << "the graphics start hidden";
    // The full value is reached at 200 pixels but the knob stops at 100. A drag of 100 gives 100 /
    // 200 = 0.5 with the knob at its limit, and 300 is cut to 1 with the knob still at 100.
    struct Case {
        float dx;
        glm::vec2 value;
        float knobDx;
    } cases[] = {{60, {0.3f, 0}, 60}, {100, {0.5f, 0}, 100}, {300, {1, 0}, 100}};
    for (const auto& c : cases) {
        // Each case is a complete gesture, so the states of the one before have to go or the count
        // of two would be wrong.
        listener.states.clear();
        Down({300, 600});
        EXPECT_TRUE(base.ActiveSelf());
        Move({300 + c.dx, 600});
        ASSERT_EQ(listener.states.size(), 2u);
        EXPECT_EQ(listener.states[0].action, JoystickEvent::Press);
        // The press point becomes the centre, so the first value is exactly zero wherever the
        // finger lands.
        EXPECT_EQ(listener.states[0].value, glm::vec2(0));
        EXPECT_EQ(listener.states[1].action, JoystickEvent::Move);
        EXPECT_NEAR(listener.states[1].value.x, c.value.x, 1e-5f) << c.dx;
        EXPECT_NEAR(listener.states[1].value.y, c.value.y, 1e-5f);
        EXPECT_NEAR(KnobCentre().x, 300 + c.knobDx, 0.5f) << c.dx;
        Up({300 + c.dx, 600});
        EXPECT_EQ(listener.states.back().action, JoystickEvent::Release);
        EXPECT_FALSE(knob.ActiveSelf());
    }
    listener.states.clear();
    Down({300, 600});
    Move({300, 500}); // up the screen is a positive y value
    EXPECT_GT(listener.states.back().value.y, 0.0f);
    Up({300, 500});
}

TEST_F(JoystickTest, PressThenReleaseSendsNoMoveAndReleaseAloneStillReports) {
    Down({100, 100});
    Up({100, 100});
    ASSERT_EQ(listener.states.size(), 2u);
    EXPECT_EQ(listener.states[1].action, JoystickEvent::Release);
    // The overload without arguments reports a Release even with no finger down; the one that
    // takes a callback removes that listener instead.
    touch->Release();
    EXPECT_EQ(listener.states.size(), 3u);
    EXPECT_EQ(listener.states.back().action, JoystickEvent::Release);
}

TEST_F(JoystickTest, ListenerErrorsCarryTheirMessages) {
    Listener other;
    try {
        touch->Register(other.Cb());
        // FAIL returns from the test rather than throwing, so the catch below doesn't hide it.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "A listener already exists");
    }
    try {
        touch->Release(other.Cb());
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Another joystick listener is registered");
    }
    touch->Release(listener.Cb()); // a fresh callback for the same method and object
    // The slot is empty now, and removing a listener from an empty slot throws.
    EXPECT_THROW(touch->Release(listener.Cb()), std::logic_error);
}

TEST_F(JoystickTest, MovementKeysPressThenMoveThenRelease) {
    engine::Input::InjectKeyDown(engine::KeyCode::D);
    world().Step();
    ASSERT_EQ(listener.states.size(), 1u);
    EXPECT_EQ(listener.states[0].action, JoystickEvent::Press);
    EXPECT_EQ(listener.states[0].value, glm::vec2(0));
    // The key is still held. The value follows one frame after the Press, which itself carries
    // zero.
    world().Step();
    ASSERT_EQ(listener.states.size(), 2u);
    EXPECT_EQ(listener.states[1].action, JoystickEvent::Move);
    EXPECT_GT(listener.states[1].value.x, 0.0f);
    engine::Input::InjectKeyUp(engine::KeyCode::D);
    // The exact frame of the Release is left open; it has to come within sixty.
    StepFrames(60);
    EXPECT_EQ(listener.states.back().action, JoystickEvent::Release);
    const size_t n = listener.states.size();
    StepFrames(5);
    EXPECT_EQ(listener.states.size(), n) << "the release is sent once";
}

// Being both a component and an IClickable lets the tap find it on the object that the ray hits.
struct Button : engine::Component, IClickable {
    int clicks = 0;
    void OnClick() override { ++clicks; }
};

TEST_F(JoystickTest, ATapCastsARayIntoTheWorldAndClicksWhatItHits) {
    engine::Object& camObject = Make("Camera");
    camObject.AddComponent<engine::Camera>();
    camObject.AddComponent<ServiceCamera>();
    // Ten units back on z, the camera faces the box, which stays at the origin.
    camObject.GetTransform().SetPosition({0, 0, -10});
    engine::Object& box = Make("Box");
    box.AddComponent<engine::BoxCollider>().SetSize({4, 4, 1});
    auto& button = box.AddComponent<Button>();
    // The step lets the new camera and collider take effect before the tap. The joystick surface
    // still covers the whole screen, so the tap has to reach the box in spite of it.
    world().Step();
    Tap({360, 640}); // the middle of the screen looks at the box
    EXPECT_EQ(button.clicks, 1);
    Tap({5, 5}); // a corner sees nothing
    EXPECT_EQ(button.clicks, 1);
}

} // namespace
