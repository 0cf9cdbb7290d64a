/*
 * Sends pointer events through the UI and checks which element receives them. Each button carries
 * a Probe that writes to one log shared by the test, so the log shows both the receiver and the
 * order of its events. The return values of Down, Move, Up and Tap are checked as well, since they
 * tell whether the UI used the event or left it to others. Most tests step no frame, so routing
 * has to work from the objects' current state.
 */
#include <gtest/gtest.h>

#include "tests/engine/ui/Probe.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Object;
using engine::testing::Probe;
using Log = std::vector<std::string>;

class UiEvents : public engine::testing::UiFixture {
protected:
    // A button here is an image, which pointers can hit, plus a Probe tagged with the same name.
    Object& Button(const char* name, Object& parent, glm::vec2 pos, glm::vec2 size) {
        Object& o = MakeImage(name, parent, pos, size);
        o.AddComponent<Probe>(name, log);
        return o;
    }
    // Hands over the log and leaves it empty, so each check sees only the events since the one
    // before.
    Log Take() { return std::exchange(log, {}); }
    Log log;
};

TEST_F(UiEvents, TopmostElementGetsTheClickAndTheOneBehindDoesNot) {
    Object& canvas = MakeCanvas("canvas");
    Button("back", canvas, {0, 0}, {200, 200});
    Button("front", canvas, {100, 100}, {200, 200}); // the later sibling is drawn on top

    // Both buttons cover (150, 150), while (50, 50) lies in the back one alone.
    EXPECT_TRUE(Tap({150, 150}));
    EXPECT_EQ(Take(), (Log{"front.down", "front.up", "front.click"}));
    EXPECT_TRUE(Tap({50, 50}));
    EXPECT_EQ(Take(), (Log{"back.down", "back.up", "back.click"}));
    EXPECT_FALSE(Tap({500, 500})) << "nothing there";
    EXPECT_TRUE(Take().empty());
}

TEST_F(UiEvents, ElementWithoutHandlersPassesTheEventToItsParent) {
    Object& canvas = MakeCanvas("canvas");
    Object& button = Button("button", canvas, {0, 0}, {200, 100});
    MakeImage("icon", button, {10, 10}, {50, 50}); // a raycast target with no handler of its own

    // The point is on the icon, which has no handler. The tap still counts as used, because the
    // parent takes it.
    EXPECT_TRUE(Tap({20, 20}));
    EXPECT_EQ(Take(), (Log{"button.down", "button.up", "button.click"}));
}

TEST_F(UiEvents, HigherSortOrderCanvasIsOnTop) {
    // The higher canvas is made first on purpose: if creation order decided, the later one would
    // win.
    Object& high = MakeCanvas("high", 5);
    Button("onHigh", high, {0, 0}, {100, 100});
    Object& low = MakeCanvas("low", 0);
    Button("onLow", low, {0, 0}, {100, 100});

    Tap({50, 50});
    EXPECT_EQ(Take(), (Log{"onHigh.down", "onHigh.up", "onHigh.click"}));
    // Now below the other canvas's 0, and the next tap must notice this without a frame in
    // between.
    high.GetComponent<engine::Canvas>()->sortOrder = -1;
    Tap({50, 50});
    EXPECT_EQ(Take(), (Log{"onLow.down", "onLow.up", "onLow.click"}));
}

TEST_F(UiEvents, DownOnAnElementAndUpOutsideGivesNoClick) {
    Object& canvas = MakeCanvas("canvas");
    Button("button", canvas, {0, 0}, {100, 100});

    EXPECT_TRUE(Down({50, 50}));
    EXPECT_TRUE(Move({300, 300})) << "the press keeps the pointer";
    EXPECT_TRUE(Up({300, 300}));
    EXPECT_EQ(Take(), (Log{"button.down", "button.move", "button.up"}))
        << "the up still comes, to undo the press";

    // This press begins on empty space, so no element owns it, and the release over the button has
    // no press to complete.
    EXPECT_FALSE(Down({300, 300}));
    EXPECT_FALSE(Up({50, 50}));
    EXPECT_TRUE(Take().empty()) << "an up that lands on an element it was not pressed on does nothing";
}

TEST_F(UiEvents, JoystickSurfaceBehindGetsADownOnlyWhereNoButtonIs) {
    // Sorted far behind the hud, so it only gets what the hud leaves over.
    Object& back = MakeCanvas("joystickCanvas", -100);
    // Full screen and invisible: an image with zero alpha still catches pointers.
    Object& surface = Make("surface", &back);
    auto& rt = surface.AddComponent<engine::RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {0, 0};
    surface.AddComponent<engine::Image>().color = {0, 0, 0, 0};
    surface.AddComponent<Probe>("surface", log);
    Object& hud = MakeCanvas("hud", 0);
    Button("button", hud, {600, 40}, {100, 100});

    EXPECT_TRUE(Tap({650, 90}));
    EXPECT_EQ(Take(), (Log{"button.down", "button.up", "button.click"}));

    // A drag from empty screen stays with the surface, also over the button.
    EXPECT_TRUE(Down({300, 900}));
    EXPECT_TRUE(Move({650, 90}));
    EXPECT_TRUE(Up({650, 90}));
    // The surface took the press and keeps the pointer until the release. Neither it nor the
    // button gets a click.
    EXPECT_EQ(Take(), (Log{"surface.down", "surface.move", "surface.up"}));

    EXPECT_TRUE(Tap({10, 1270}));
    EXPECT_EQ(Take(), (Log{"surface.down", "surface.up", "surface.click"}));
}

// The settings of one group with the log and the result of Tap they must lead to. The two can
// differ: a tap may be used up without any handler being called.
struct GroupCase {
    const char* name;
    float alpha;
    bool blocksRaycasts;
    bool interactable;
    Log expected;
    bool consumed;
};
void PrintTo(const GroupCase& c, std::ostream* os) {
    *os << c.name;
}

class UiEventsGroup : public UiEvents, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(UiEventsGroup, GroupDecidesWhetherPointersPassThrough) {
    const GroupCase& c = GetParam();
    Object& canvas = MakeCanvas("canvas");
    Button("behind", canvas, {0, 0}, {200, 200});
    // Covers exactly the same area as the button behind it and is the later sibling, so it gets
    // the tap unless its group lets pointers through.
    Object& panel = Button("panel", canvas, {0, 0}, {200, 200});
    auto& group = panel.AddComponent<engine::CanvasGroup>();
    group.alpha = c.alpha;
    group.blocksRaycasts = c.blocksRaycasts;
    group.interactable = c.interactable;

    EXPECT_EQ(Tap({100, 100}), c.consumed);
    EXPECT_EQ(Take(), c.expected);
}

// A group with zero alpha lets pointers through, unlike an image whose own colour has zero alpha,
// which still catches them. A group that is not interactable stays in the way: the log is empty,
// yet the tap is used and the button behind gets nothing.
INSTANTIATE_TEST_SUITE_P(
    Groups, UiEventsGroup,
    ::testing::Values(
        GroupCase{"Visible", 1.0f, true, true, {"panel.down", "panel.up", "panel.click"}, true},
        GroupCase{"AlphaZero", 0.0f, true, true, {"behind.down", "behind.up", "behind.click"}, true},
        GroupCase{"NotBlocking", 1.0f, false, true, {"behind.down", "behind.up", "behind.click"}, true},
        GroupCase{"NotInteractableStillBlocks", 1.0f, true, false, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiEvents, CanvasWithoutRayCasterIsTransparentToPointers) {
    Object& below = MakeCanvas("below", 0);
    Button("low", below, {0, 0}, {100, 100});
    // The last argument leaves out the raycaster. This canvas is on top by sort order, so only
    // that can explain the tap reaching the lower one.
    Object& above = MakeCanvas("above", 1, false);
    Button("high", above, {0, 0}, {100, 100});

    Tap({50, 50});
    EXPECT_EQ(Take(), (Log{"low.down", "low.up", "low.click"}));
    // Switching off the remaining raycaster has the same effect as not having one.
    below.GetComponent<engine::UiRaycaster>()->SetEnabled(false);
    EXPECT_FALSE(Tap({50, 50}));
    EXPECT_TRUE(Take().empty());
}

TEST_F(UiEvents, RoutingFollowsTheLayoutAsItIsNowNotAsLastDrawn) {
    Object& canvas = MakeCanvas("canvas");
    Object& button = Button("button", canvas, {0, 0}, {100, 100});
    button.SetActive(false);
    StepFrames(1); // drawn without the button

    button.SetActive(true); // shown by this frame's logic, not drawn yet
    EXPECT_TRUE(Tap({50, 50}));
    EXPECT_EQ(Take(), (Log{"button.down", "button.up", "button.click"}));

    button.GetComponent<engine::RectTransform>()->anchoredPosition = {400, 400};
    // The old place must be free at once, although no frame has been drawn since the move.
    EXPECT_FALSE(Tap({50, 50}));
    EXPECT_TRUE(Tap({450, 450}));
    EXPECT_EQ(Take(), (Log{"button.down", "button.up", "button.click"}));
}

TEST_F(UiEvents, HoveringMouseMovesGoToTheElementUnderIt) {
    Object& canvas = MakeCanvas("canvas");
    auto& probe = *Button("button", canvas, {0, 0}, {100, 100}).GetComponent<Probe>();

    // No press comes before these moves, so no element holds the pointer and each move goes to
    // whatever lies under it. The second is outside the button and is not used.
    EXPECT_TRUE(Move({50, 50}, -1));
    EXPECT_FALSE(Move({150, 150}, -1));
    EXPECT_EQ(Take(), (Log{"button.move"}));
    // The move that missed never reached the probe, so this still describes the one at (50, 50).
    EXPECT_FALSE(probe.last.pressed);
}

TEST_F(UiEvents, PointersAreTrackedApart) {
    Object& canvas = MakeCanvas("canvas");
    Button("left", canvas, {0, 0}, {100, 100});
    Button("right", canvas, {200, 0}, {100, 100});

    // The last argument is the pointer's number. The two presses overlap in time, and each release
    // must find the element that its own pointer pressed, which gives both buttons a click.
    Down({50, 50}, 0);
    Down({250, 50}, 1);
    Up({50, 50}, 0);
    Up({250, 50}, 1);
    EXPECT_EQ(Take(), (Log{"left.down", "right.down", "left.up", "left.click", "right.up", "right.click"}));
}

} // namespace
