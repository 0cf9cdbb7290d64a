#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "tests/common/TestWorld.h"

namespace engine::testing {
namespace {

class InputTest : public TestWorld {
protected:
    InputTest() { Input::Attach(world()); }
};

// Holding D: the axis climbs at 3 units per second to 1 and stays; letting go it falls back to
// exactly 0 at the same rate. Pressing the other way snaps through 0 at once.
TEST_F(InputTest, HorizontalAxisPressMoveRelease) {
    const float step = 3.0f / 60.0f;
    Input::InjectKeyDown(KeyCode::D);
    StepFrames(1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), step, 1e-5f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    StepFrames(5);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 6 * step, 1e-5f);
    StepFrames(30);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);

    Input::InjectKeyUp(KeyCode::D);
    StepFrames(1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 1.0f - step, 1e-5f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    StepFrames(19);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f); // exactly

    // Reversal: right, then left while right is still rising.
    Input::InjectKeyDown(KeyCode::RightArrow);
    StepFrames(10);
    Input::InjectKeyUp(KeyCode::RightArrow);
    Input::InjectKeyDown(KeyCode::LeftArrow);
    StepFrames(1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -step, 1e-5f);

    // Both directions held cancel out.
    Input::InjectKeyDown(KeyCode::RightArrow);
    StepFrames(40);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Nonsense"), 0.0f);
}

TEST_F(InputTest, VerticalAxisFromWAndS) {
    Input::InjectKeyDown(KeyCode::W);
    StepFrames(30);
    EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f);
    Input::InjectKeyUp(KeyCode::W);
    Input::InjectKeyDown(KeyCode::S);
    StepFrames(30);
    EXPECT_EQ(Input::GetAxis("Vertical"), -1.0f);
}

// Down and up are true in their frame only; held keys and pointers count as any key.
TEST_F(InputTest, KeyDownLastsOneFrame) {
    EXPECT_FALSE(Input::AnyKey());
    Input::InjectKeyDown(KeyCode::Space);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space)); // queued until the frame's input entry
    StepFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::AnyKeyDown());
    StepFrames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::AnyKey());
    Input::InjectKeyUp(KeyCode::Space);
    StepFrames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::AnyKey());
    Input::InjectPointerDown(0, {10, 10});
    StepFrames(1);
    EXPECT_TRUE(Input::AnyKey());
    EXPECT_TRUE(Input::AnyKeyDown());
    // A tap within one frame still shows as a key down.
    Input::InjectKeyDown(KeyCode::E);
    Input::InjectKeyUp(KeyCode::E);
    StepFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::E));
    EXPECT_FALSE(Input::GetKey(KeyCode::E));
}

// Records what it got; consumes what `consume` says.
struct Recorder : IPointerListener {
    Recorder(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    bool OnPointer(const PointerEvent& e) override {
        static const char* phases[] = {"down", "move", "up"};
        log.push_back(name + ":" + phases[int(e.phase)] + ":" + std::to_string(e.pointerId));
        last = e;
        return consume(e);
    }
    std::string name;
    std::vector<std::string>& log;
    std::function<bool(const PointerEvent&)> consume = [](const PointerEvent&) { return false; };
    PointerEvent last;
};

TEST_F(InputTest, PointerEventsReachListenersByPriorityUntilConsumed) {
    std::vector<std::string> log;
    Recorder joystick("joy", log), ui("ui", log), overlay("overlay", log);
    Input::AddPointerListener(joystick, PointerPriority::Fallback);
    Input::AddPointerListener(ui, PointerPriority::UI);
    Input::AddPointerListener(overlay, PointerPriority::UI); // same priority: after ui
    // The UI takes presses in the top half of the screen.
    ui.consume = [](const PointerEvent& e) { return e.phase == PointerPhase::Down && e.position.y < 480; };

    Input::InjectPointerDown(-1, {100, 700});
    Input::InjectPointerMove(-1, {160, 650});
    Input::InjectPointerUp(-1, {160, 650});
    EXPECT_TRUE(log.empty()); // delivered in the frame
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"ui:down:-1", "overlay:down:-1", "joy:down:-1", "ui:move:-1",
                                             "overlay:move:-1", "joy:move:-1", "ui:up:-1", "overlay:up:-1",
                                             "joy:up:-1"}));
    EXPECT_EQ(joystick.last.pressPosition, glm::vec2(100, 700));
    EXPECT_EQ(joystick.last.delta, glm::vec2(0, 0));

    // A press the UI consumes never reaches the others, and the drag stays with the UI even
    // where it would not take a press.
    log.clear();
    Input::InjectPointerDown(0, {100, 100});
    Input::InjectPointerMove(0, {100, 800});
    Input::InjectPointerUp(0, {100, 800});
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"ui:down:0", "ui:move:0", "ui:up:0"}));
    EXPECT_EQ(ui.last.delta, glm::vec2(0, 0));
    EXPECT_FALSE(ui.last.pressed);

    // The joystick's drag keeps ownership over the UI's half.
    log.clear();
    joystick.consume = [](const PointerEvent&) { return true; };
    Input::InjectPointerDown(1, {100, 900});
    Input::InjectPointerMove(1, {100, 100});
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"ui:down:1", "overlay:down:1", "joy:down:1", "joy:move:1"}));
    EXPECT_TRUE(Input::IsPointerDown(1));
    EXPECT_EQ(Input::PressedCount(), 1);
    EXPECT_EQ(joystick.last.delta, glm::vec2(0, -800));

    // A listener removed mid-press loses the pointer; the rest carry on.
    log.clear();
    Input::RemovePointerListener(joystick);
    Input::InjectPointerUp(1, {100, 100});
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"ui:up:1", "overlay:up:1"}));
    Input::RemovePointerListener(ui);
    Input::RemovePointerListener(overlay);
}

// A hovering mouse moves without being pressed; a second press of a pointer that is down ends
// the first; an up of a pointer that is not down is nothing.
TEST_F(InputTest, HoverRepressAndStrayUp) {
    std::vector<std::string> log;
    Recorder rec("r", log);
    Input::AddPointerListener(rec, 0);
    Input::InjectPointerMove(-1, {5, 5});
    StepFrames(1);
    EXPECT_FALSE(rec.last.pressed);
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(5, 5));
    log.clear();
    Input::InjectPointerUp(3, {0, 0});
    Input::InjectPointerDown(2, {1, 1});
    Input::InjectPointerDown(2, {9, 9});
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"r:down:2", "r:up:2", "r:down:2"}));
    log.clear();
    Input::InjectReleaseAll();
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"r:up:2"}));
    Input::RemovePointerListener(rec);
}

// Listeners may add and remove listeners while an event is delivered.
TEST_F(InputTest, ListenersChangingDuringDelivery) {
    std::vector<std::string> log;
    Recorder a("a", log), b("b", log), c("c", log);
    Input::AddPointerListener(a, 10);
    Input::AddPointerListener(b, 5);
    a.consume = [&](const PointerEvent&) {
        Input::RemovePointerListener(b);
        Input::AddPointerListener(c, 1);
        return false;
    };
    Input::InjectPointerDown(0, {0, 0});
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:down:0"}));
    a.consume = [](const PointerEvent&) { return false; };
    log.clear();
    Input::InjectPointerUp(0, {0, 0});
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:up:0", "c:up:0"}));
    Input::RemovePointerListener(a);
    Input::RemovePointerListener(c);
}

} // namespace
} // namespace engine::testing
