// The joystick driven the way a phone drives it: SDL finger events through the window, at a
// phone's resolution and pixel density, with SDL's mirrored mouse events beside them.

#include <cstdlib>
#include <memory>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/runner/Runner.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiInputBridge.h"
#include "engine/ui/UiSystem.h"
#include "foundation/LoopUtil.h"
#include "player/ServiceInputTouch.h"
#include "tests/common/GlProfile.h"
#include "tests/common/TestWorld.h"

namespace {

using namespace game;
using engine::testing::TestGlProfile;

// A 6.4" phone: 1080 x 2400 device pixels at 420 dpi (density 2.625). On Android SDL's window
// units are device pixels; the game lays out 720 logical pixels across, 1.5 device pixels each.
constexpr int kPhoneW = 1080, kPhoneH = 2400;
constexpr float kPhoneDpi = 420.0f;
// Both ratios are 1.5 (1080 / 720 and 2400 / 1600), so a drag scales alike on both axes and one
// factor converts between the units.
constexpr int kLogicalW = 720, kLogicalH = 1600;

// Keeps a copy of each reported state in arrival order, so a test can check the whole sequence.
// The joystick is given a callback bound to this object's address, and TearDown destroys the world
// before the fixture's members go.
struct Listener {
    std::vector<JoystickState> states;
    void On(JoystickState s) { states.push_back(s); }
};

class FingerJoystick : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testing::ResetGlobals();
        // The last argument, 0, keeps a driver that the environment already names. This has to run
        // before the Runner opens its window, because SDL reads the variable when video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        try {
            engine::RunnerOptions options;
            options.window.hidden = true;
            options.window.width = kPhoneW;
            options.window.height = kPhoneH;
            options.window.samples = 0;
            options.window.profile = TestGlProfile();
            _runner = std::make_unique<engine::Runner>(options);
        } catch (const engine::WindowError& e) {
            // GTEST_SKIP returns from SetUp, and googletest still runs TearDown, where resetting
            // the empty pointers does nothing.
            GTEST_SKIP() << "no OpenGL window here: " << e.what();
        }
        engine::Screen::SetTargetFrameRate(-1);
        engine::Screen::SetDpi(kPhoneDpi);
        engine::Screen::SetResolution(kLogicalW, kLogicalH, true);
        _world = std::make_unique<engine::World>(std::make_unique<engine::VirtualClock>(1.0 / 60.0));
        _world->System<engine::UiSystem>();
        _bridge = std::make_unique<engine::UiInputBridge>();
        LoopUtil::Install();

        engine::Object& canvas = _world->CreateObject("HUD");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::UiRaycaster>();
        // The target flag picks one of two layouts. The surface is pinned by its corner at the
        // origin and fills the screen, transparent but still hit by raycasts. The base and knob
        // pivot on their centres and are no raycast targets, so they can't take the finger away
        // from the surface.
        auto image = [&](const char* name, glm::vec2 size, bool target) -> engine::Object& {
            engine::Object& o = _world->CreateObject(name, &canvas);
            auto& rt = o.AddComponent<engine::RectTransform>();
            rt.anchorMin = rt.anchorMax = glm::vec2(0.0f);
            rt.pivot = target ? glm::vec2(0.0f) : glm::vec2(0.5f);
            rt.sizeDelta = size;
            auto& img = o.AddComponent<engine::Image>();
            img.raycastTarget = target;
            if (target) img.color = engine::Color(0, 0, 0, 0);
            return o;
        };
        engine::Object& surface = image("JoystickSurface", {kLogicalW, kLogicalH}, true);
        engine::Object& base = image("Base", {160, 160}, false);
        _knob = &image("Knob", {60, 60}, false);
        // The surface is inactive while the component is added, so anchor and stick are set before
        // it first runs.
        surface.SetActive(false);
        _touch = &surface.AddComponent<ServiceInputTouch>();
        _touch->anchor = base.GetComponent<engine::RectTransform>();
        _touch->stick = _knob->GetComponent<engine::RectTransform>();
        surface.SetActive(true);
        _touch->Register(JoystickListener::Bind<&Listener::On>(&_listener));
        // Pumping first brings waiting system events into SDL's queue, where the flush can remove
        // them; otherwise events from opening the window could mix with the test's own.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Frame();
    }
    void TearDown() override {
        // Reverse order of creation: the bridge goes before the world, and the world before the
        // Runner with its window.
        _bridge.reset();
        _world.reset();
        _runner.reset();
        engine::testing::ResetGlobals();
    }

    // A finger at logical pixel `p`, sent as SDL sends it: normalised to the window, and mirrored
    // as the touch mouse for the first finger.
    static void Finger(Uint32 type, SDL_FingerID finger, glm::vec2 p) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        // Example: x = 300 becomes 300 / 720 = 0.4167 of the window width, which the mirrored
        // event below turns into about 450 device pixels.
        e.tfinger.x = p.x / kLogicalW;
        e.tfinger.y = p.y / kLogicalH;
        SDL_PushEvent(&e);
        if (finger != 0) return;
        SDL_Event m{};
        const int x = int(e.tfinger.x * kPhoneW), y = int(e.tfinger.y * kPhoneH);
        if (type == SDL_FINGERMOTION) {
            m.type = SDL_MOUSEMOTION;
            // This id marks the event as made from a touch, which is how a receiver can tell it
            // from a real mouse.
            m.motion.which = SDL_TOUCH_MOUSEID;
            m.motion.state = SDL_BUTTON_LMASK;
            m.motion.x = x;
            m.motion.y = y;
        } else {
            // Whatever is neither a down nor a motion becomes a button-up, so callers should pass
            // only the three finger types.
            m.type = type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            m.button.which = SDL_TOUCH_MOUSEID;
            m.button.button = SDL_BUTTON_LEFT;
            m.button.x = x;
            m.button.y = y;
        }
        SDL_PushEvent(&m);
    }
    // A false result fails the test, but ASSERT_TRUE leaves only this helper; the caller's next
    // lines still run.
    void Frame() { ASSERT_TRUE(_runner->Frame(*_world)); }
    glm::vec2 KnobCentre() const { return _knob->GetComponent<engine::RectTransform>()->Rect().Center(); }

    std::unique_ptr<engine::Runner> _runner;
    std::unique_ptr<engine::World> _world;
    std::unique_ptr<engine::UiInputBridge> _bridge;
    // This pointer and _knob refer to objects owned by _world and are valid only until TearDown
    // resets it.
    ServiceInputTouch* _touch = nullptr;
    engine::Object* _knob = nullptr;
    Listener _listener;
};

TEST_F(FingerJoystick, AFingerDrivesItInLogicalPixelsAndItsMirroredMouseDoesNothing) {
    // The window keeps its device size while the game sees the logical one; without this
    // difference the test couldn't tell the two units apart.
    ASSERT_EQ(engine::Screen::DrawableWidth(), kPhoneW);
    ASSERT_EQ(engine::Screen::Width(), kLogicalW);
    ASSERT_EQ(engine::Screen::Height(), kLogicalH);
    ASSERT_FLOAT_EQ(engine::Screen::Dpi(), kPhoneDpi);

    Finger(SDL_FINGERDOWN, 0, {300, 1000});
    Frame();
    ASSERT_TRUE(_touch->Pressed());
    // The finger-down and its mouse copy were both queued before this frame, so a count of one
    // shows that the copy added nothing.
    ASSERT_EQ(_listener.states.size(), 1u);
    EXPECT_EQ(_listener.states[0].action, JoystickEvent::Press);

    // 60 logical pixels (90 device pixels) to the right.
    Finger(SDL_FINGERMOTION, 0, {360, 1000});
    Frame();
    ASSERT_EQ(_listener.states.back().action, JoystickEvent::Move);
    // 60 / 0.3 gives a full range of 200 logical pixels. Taking the 90 device pixels over the same
    // range would give 0.45.
    EXPECT_NEAR(_listener.states.back().value.x, 0.3f, 1e-3f);
    EXPECT_NEAR(_listener.states.back().value.y, 0.0f, 1e-3f);
    EXPECT_NEAR(KnobCentre().x, 360.0f, 1.0f);
    EXPECT_NEAR(KnobCentre().y, 1000.0f, 1.0f);

    // Far to the left: the value saturates, the knob stays on the base's rim.
    Finger(SDL_FINGERMOTION, 0, {0, 1000});
    Frame();
    EXPECT_NEAR(_listener.states.back().value.x, -1.0f, 1e-3f);
    // The drag is 300 pixels, past the 200 that give the full value, so -1.5 is cut to -1. The
    // knob stops 100 pixels from the press point: 300 - 100 = 200.
    EXPECT_NEAR(KnobCentre().x, 200.0f, 1.0f);

    Finger(SDL_FINGERUP, 0, {0, 1000});
    Frame();
    EXPECT_EQ(_listener.states.back().action, JoystickEvent::Release);
    EXPECT_FALSE(_touch->Pressed());
    // Counted over the whole gesture, so a late press from a mirrored motion or button-up would
    // show too; each comparison adds 0 or 1.
    size_t presses = 0;
    for (const JoystickState& s : _listener.states)
        presses += s.action == JoystickEvent::Press;
    EXPECT_EQ(presses, 1u) << "the mirrored mouse events press nothing more";
}

} // namespace
