/*
 * Runs GUI windows and boxes in front of a full-screen canvas surface and checks where a tap ends
 * up. Components draw their widgets in OnGui and keep the outcome in their own fields, while a
 * pointer that gets through to the surface leaves entries in the fixture's log. An empty log
 * therefore means that the GUI kept the tap. Tests step frames after a tap before reading a
 * widget's result, because a widget reports it only while it is being drawn.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/ui/Gui.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/ui/Probe.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Object;

// A settings window with a haptics switch, drawn in the GUI pass; remembers where the switch was.
class SettingsWindow : public engine::Component {
public:
    SettingsWindow() { EnableTicks(engine::Tick::Gui); }
    bool haptics = true;
    bool open = true;
    int links = 0;
    glm::vec2 switchCentre{-1.0f};

protected:
    void OnGui() override {
        if (!open) return;
        if (engine::gui::BeginWindow("Settings", &open)) {
            engine::gui::Label("Version 0.1.0");
            engine::gui::Switch("Haptics", &haptics);
            // ImGui reports the rectangle of the last item submitted, so this has to come right
            // after the switch and before the link button.
            const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
            switchCentre = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
            if (engine::gui::LinkButton("Terms of use")) ++links;
        }
        // Stands outside the `if`, so that each BeginWindow has its EndWindow even when it returns
        // false.
        engine::gui::EndWindow();
    }
};

// A frame-rate counter box that grants something when tapped.
class CounterBox : public engine::Component {
public:
    CounterBox() { EnableTicks(engine::Tick::Gui); }
    int taps = 0;

protected:
    void OnGui() override {
        engine::gui::BoxStyle style;
        style.bold = true;
        if (engine::gui::Button({{20, 20}, {140, 80}}, "60", style)) ++taps;
    }
};

// Throws between opening a window and closing it.
class BrokenWindow : public engine::Component {
public:
    BrokenWindow() { EnableTicks(engine::Tick::Gui); }

protected:
    // The exception skips EndWindow and leaves ImGui's window stack open, which the GUI pass has
    // to put right before other windows can work.
    void OnGui() override {
        engine::gui::BeginWindow("Broken");
        throw std::runtime_error("no data");
    }
};

class GuiWindows : public engine::testing::UiFixture {
protected:
    GuiWindows() {
        Object& back = MakeCanvas("joystick", -100);
        Object& surface = Make("surface", &back);
        auto& rt = surface.AddComponent<engine::RectTransform>();
        // Anchors at opposite corners with no extra size stretch the surface over the whole
        // canvas. The image is fully transparent but still catches pointers.
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 1};
        rt.sizeDelta = {0, 0};
        surface.AddComponent<engine::Image>().color = {0, 0, 0, 0};
        surface.AddComponent<engine::testing::Probe>("surface", log);
        window = &Make("settings").AddComponent<SettingsWindow>();
        StepFrames(3); // an auto-sized window measures itself before it shows
    }
    SettingsWindow* window = nullptr;
    std::vector<std::string> log;
};

TEST_F(GuiWindows, TapOnAWindowGoesToItsWidgetAndNotToTheSurfaceBehind) {
    // Makes sure that the window has been laid out: `switchCentre` starts at -1 and is only filled
    // in by drawing.
    ASSERT_TRUE(engine::UiEventSystem::IsPointerOverUi(window->switchCentre));
    // Down and up between two frames, as a quick tap on a phone arrives.
    EXPECT_TRUE(Tap(window->switchCentre));
    StepFrames(3);
    EXPECT_FALSE(window->haptics);
    EXPECT_TRUE(log.empty());

    EXPECT_TRUE(Tap(window->switchCentre));
    StepFrames(3);
    EXPECT_TRUE(window->haptics) << "each tap flips it";

    // A point near the screen's edge, away from the window. The log holds this tap alone, so the
    // two before it left nothing behind.
    EXPECT_TRUE(Tap({5, 1275}));
    EXPECT_EQ(log, (std::vector<std::string>{"surface.down", "surface.up", "surface.click"}));
}

TEST_F(GuiWindows, ClosedWindowNoLongerCatchesPointers) {
    window->open = false;
    StepFrames(1);
    // `switchCentre` keeps its last value once the window stops drawing, so this taps the very
    // spot that the switch used to cover.
    EXPECT_TRUE(Tap(window->switchCentre));
    EXPECT_EQ(log, (std::vector<std::string>{"surface.down", "surface.up", "surface.click"}));
}

TEST_F(GuiWindows, BoxAtARectangleCountsTaps) {
    auto& box = Make("fps").AddComponent<CounterBox>();
    StepFrames(2);
    EXPECT_TRUE(Tap({80, 50}));
    StepFrames(3);
    EXPECT_EQ(box.taps, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(GuiWindows, AnOnGuiThatThrowsInsideAWindowDoesNotBreakTheFrame) {
    // Hides the fixture's `log` of pointer events: in this test the name means the captured engine
    // log, which must hold the reported exception.
    engine::testing::LogCapture log;
    Object& broken = Make("broken");
    broken.AddComponent<BrokenWindow>();
    StepFrames(2);
    world().Destroy(broken);
    StepFrames(3);
    EXPECT_FALSE(log.Lines().empty());
    EXPECT_TRUE(Tap(window->switchCentre));
    StepFrames(3);
    EXPECT_FALSE(window->haptics) << "the other window still works";
}

// Called from the test body, not from OnGui. BeginWindow returns false, and the EndWindow that
// callers still owe it must be harmless too.
TEST_F(GuiWindows, WidgetsOutsideTheGuiPassDoNothing) {
    bool v = false;
    EXPECT_FALSE(engine::gui::Switch("x", &v));
    EXPECT_FALSE(engine::gui::BeginWindow("y"));
    engine::gui::EndWindow();
    EXPECT_FALSE(engine::gui::Button({{0, 0}, {10, 10}}, "z", {}));
}

} // namespace
