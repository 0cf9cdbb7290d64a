// The window turns OS events into Input's events: touch and the left mouse button as one
// pointer path, keys by their codes, positions in logical pixels.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "tests/common/GlProfile.h"
#include "tests/common/TestWorld.h"

namespace engine::testing {
namespace {

struct Log : IPointerListener {
    std::vector<PointerEvent> events;
    bool OnPointer(const PointerEvent& e) override {
        events.push_back(e);
        return false;
    }
};

class WindowEvents : public TestWorld {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        try {
            WindowOptions options;
            options.hidden = true;
            options.profile = TestGlProfile();
            window = std::make_unique<Window>(options);
        } catch (const WindowError& e) {
            GTEST_SKIP() << "no window here: " << e.what();
        }
        Input::AddPointerListener(log, 0);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // window-shown and the like
        StepFrames(1);
    }
    void TearDown() override {
        Input::RemovePointerListener(log);
        window.reset();
    }

    static void Finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    static void Motion(Uint32 which, Uint32 buttons, int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.state = buttons;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    static void Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }
    void Pump() {
        ASSERT_TRUE(window->PumpEvents());
        StepFrames(1);
    }

    std::unique_ptr<Window> window;
    Log log;
};

TEST_F(WindowEvents, FingersAndTheMouseAreOnePointerPath) {
    Screen::SetResolution(720, 1280, false); // the window is 540 x 960: logical = window * 4/3
    // Two fingers: numbered 0 and 1 in order, positions in logical pixels.
    Finger(SDL_FINGERDOWN, 7, 100, 0.25f, 0.5f);
    Finger(SDL_FINGERDOWN, 7, 200, 0.75f, 0.5f);
    Finger(SDL_FINGERMOTION, 7, 200, 0.75f, 0.25f);
    // The first finger mirrored as a mouse: dropped.
    Motion(SDL_TOUCH_MOUSEID, 0, 10, 10);
    Pump();
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(log.events[0].pointerId, 0);
    EXPECT_EQ(log.events[0].position, glm::vec2(180, 640));
    EXPECT_EQ(log.events[1].pointerId, 1);
    EXPECT_EQ(log.events[2].phase, PointerPhase::Move);
    EXPECT_EQ(log.events[2].position, glm::vec2(540, 320));

    // The first finger lifts; a new finger takes the free number 0 again.
    log.events.clear();
    Finger(SDL_FINGERUP, 7, 100, 0.25f, 0.5f);
    Finger(SDL_FINGERDOWN, 7, 300, 0.5f, 0.5f);
    Finger(SDL_FINGERMOTION, 7, 999, 0.5f, 0.5f); // never went down
    Pump();
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].phase, PointerPhase::Up);
    EXPECT_EQ(log.events[1].pointerId, 0);

    // The left button arrives as the mouse's finger (pointer -1); a plain move is a hover and a
    // drag's mouse motion is left to the finger path.
    log.events.clear();
    Motion(0, 0, 270, 480);
    Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f);
    Motion(0, SDL_BUTTON_LMASK, 300, 480);
    Finger(SDL_FINGERMOTION, SDL_MOUSE_TOUCHID, 0, 0.6f, 0.5f);
    Finger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 0, 0.6f, 0.5f);
    Pump();
    ASSERT_EQ(log.events.size(), 4u);
    EXPECT_FALSE(log.events[0].pressed);
    EXPECT_EQ(log.events[0].position, glm::vec2(360, 640));
    for (const PointerEvent& e : log.events)
        EXPECT_EQ(e.pointerId, -1);
    EXPECT_EQ(log.events[1].phase, PointerPhase::Down);
    EXPECT_NEAR(log.events[2].position.x, 432.0f, 1e-3f);
    EXPECT_EQ(log.events[3].phase, PointerPhase::Up);
}

TEST_F(WindowEvents, KeysArriveByCodeWithoutRepeats) {
    Key(SDL_KEYDOWN, SDLK_LEFT);
    Key(SDL_KEYDOWN, SDLK_w);
    Key(SDL_KEYDOWN, SDLK_w, true);
    Pump();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftArrow));
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_LT(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_GT(Input::GetAxis("Vertical"), 0.0f);
    Key(SDL_KEYUP, SDLK_LEFT);
    Pump();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftArrow));
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftArrow));
}

TEST_F(WindowEvents, QuitIsReported) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(window->PumpEvents());
    EXPECT_TRUE(window->QuitRequested());
}

} // namespace
} // namespace engine::testing
