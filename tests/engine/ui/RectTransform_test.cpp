/*
 * Checks how anchors, pivot, position and size become a screen rectangle. The table calls the
 * static Resolve with plain numbers and needs no world. The tree tests build real objects and
 * check that a parent's rectangle and the canvas scale carry down to a child, and that hit tests
 * follow rotation. They step no frame, so rectangles and hits have to come from the fields as they
 * stand at the call.
 */
#include <gtest/gtest.h>

#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::RectTransform;
using engine::UiRect;

// One set of inputs for Resolve with the rectangle it must give. Positions and sizes are in canvas
// units, while the parent and the expected rectangle are in pixels; scale converts between them.
struct AnchorCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    float scale;
    UiRect expected;
};
void PrintTo(const AnchorCase& c, std::ostream* os) {
    *os << c.name;
}

class RectResolve : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(RectResolve, MatchesExpectedRectangle) {
    const AnchorCase& c = GetParam();
    // A parent away from the origin, so offsets from the parent's corner are checked too.
    const UiRect parent{{100, 200}, {500, 1000}};
    // The size is the anchor span times the parent's size plus sizeDelta times scale. The pivot
    // point sits at the pivot's fraction of the anchor span, moved by anchoredPosition times
    // scale, and the rectangle is laid around it.
    const UiRect r = RectTransform::Resolve(parent, c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition,
                                            c.sizeDelta, c.scale);
    EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, c.expected.max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, c.expected.max.y, 1e-3f);
}

// The parent is 400 x 800. For StretchOffCentrePivot the size is 400 - 20 = 380 by 800 - 20 = 780,
// and the pivot (0, 1) lies at the parent's lower left (100, 1000), moved to (105, 1000). The
// rectangle therefore runs from (105, 220) to (485, 1000). In CanvasScaleTwo position and size
// both double, so (10, 20) becomes an offset of (20, 40) and 100 x 50 becomes 200 x 100.
INSTANTIATE_TEST_SUITE_P(
    Anchors, RectResolve,
    ::testing::Values(
        AnchorCase{"Centred",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {100, 50},
                   1,
                   {{250, 575}, {350, 625}}},
        AnchorCase{"CentredMoved",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {10, -20},
                   {100, 50},
                   1,
                   {{260, 555}, {360, 605}}},
        AnchorCase{
            "TopLeftPivotTopLeft", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, 1, {{110, 220}, {210, 270}}},
        AnchorCase{"BottomRightPivotBottomRight",
                   {1, 1},
                   {1, 1},
                   {1, 1},
                   {-10, -10},
                   {50, 50},
                   1,
                   {{440, 940}, {490, 990}}},
        AnchorCase{"StretchWithMargins",
                   {0, 0},
                   {1, 1},
                   {0.5f, 0.5f},
                   {0, 0},
                   {-20, -40},
                   1,
                   {{110, 220}, {490, 980}}},
        AnchorCase{"StretchOffCentrePivot",
                   {0, 0},
                   {1, 1},
                   {0, 1},
                   {5, 0},
                   {-20, -20},
                   1,
                   {{105, 220}, {485, 1000}}},
        AnchorCase{"TopBarStretchedAcross",
                   {0, 0},
                   {1, 0},
                   {0.5f, 0},
                   {0, 30},
                   {-40, 80},
                   1,
                   {{120, 230}, {480, 310}}},
        AnchorCase{"PivotTopRightOnCentre",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {1, 0},
                   {0, 0},
                   {100, 50},
                   1,
                   {{200, 600}, {300, 650}}},
        AnchorCase{
            "CanvasScaleTwo", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, 2, {{120, 240}, {320, 340}}}),
    [](const auto& info) { return std::string(info.param.name); });

class RectTransformTree : public engine::testing::UiFixture {};

TEST_F(RectTransformTree, ChildResolvesInsideParentWithCanvasScaler) {
    // A 360-unit-wide reference on a 720-pixel screen: every canvas unit is two pixels.
    engine::UiScreen::Set({720, 1280});
    engine::Object& canvas = MakeCanvas("canvas");
    canvas.AddComponent<engine::CanvasScaler>().referenceResolution = {360, 640};
    engine::Object& panel = Make("panel", &canvas);
    auto& prt = Place(panel, {10, 10}, {100, 100});
    engine::Object& child = Make("child", &panel);
    auto& crt = child.AddComponent<RectTransform>();
    crt.anchorMin = {0, 0};
    crt.anchorMax = {1, 1};
    // A negative sizeDelta on stretched anchors is a margin: the child is 10 units smaller than
    // its parent in total, 5 on each side.
    crt.sizeDelta = {-10, -10};

    EXPECT_FLOAT_EQ(prt.CanvasScale(), 2.0f);
    // At two pixels per unit, position 10 becomes 20 and size 100 becomes 200.
    EXPECT_EQ(prt.Rect(), (UiRect{{20, 20}, {220, 220}}));
    // The child is 200 - 2 * 10 = 180 pixels wide and centred, which leaves 10 pixels on each side
    // of the panel.
    EXPECT_EQ(crt.Rect(), (UiRect{{30, 30}, {210, 210}}));

    // Placing an element by a screen point moves its pivot there (the joystick does this).
    crt.SetScreenPosition({300, 400});
    // The pivot is in the middle here, so the centre lands on the given point. Only the position
    // may change; the size stays 180.
    EXPECT_EQ(crt.Rect().Center(), glm::vec2(300, 400));
    EXPECT_EQ(crt.Rect().Size(), glm::vec2(180, 180));
}

TEST_F(RectTransformTree, TurnedElementIsHitWhereItIsDrawn) {
    engine::Object& canvas = MakeCanvas("canvas");
    engine::Object& bar = MakeImage("bar", canvas, {0, 0}, {200, 20});
    auto& rt = *bar.GetComponent<RectTransform>();
    // The anchored position stays (0, 0), so moving anchors and pivot to the middle is enough to
    // centre the bar.
    rt.anchorMin = rt.anchorMax = rt.pivot = {0.5f, 0.5f};
    // Centred at (360, 640), 200 wide and 20 tall; a quarter turn makes it stand upright.
    bar.GetTransform().SetLocalEulerAngles({0, 0, 90});

    // The points are chosen so that ignoring the rotation flips each answer. Turned, the bar
    // covers x 350 to 370 and y 540 to 740; unturned it would cover x 260 to 460 and y 630 to 650.
    // So (360, 560) is inside only when turned, and (440, 640) only when not.
    EXPECT_TRUE(rt.ContainsScreenPoint({360, 560}));
    EXPECT_FALSE(rt.ContainsScreenPoint({440, 640}));
    EXPECT_EQ(engine::UiEventSystem::RaycastTop({360, 720}), &bar);
    EXPECT_EQ(engine::UiEventSystem::RaycastTop({300, 640}), nullptr);
}

} // namespace
