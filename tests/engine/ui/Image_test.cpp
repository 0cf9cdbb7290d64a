/*
 * Draws single-colour images through the UI and judges them by the triangles that come out. The
 * parameterised test draws each shape twice, first unfilled to learn its full red area and then
 * with a fill, and compares the two areas and the place of what is left. The other tests check a
 * plain half fill, the ways of hiding an image and the fading by a group. Every change needs a
 * StepFrames before DrawnTriangles is read, because the triangles belong to the last drawn frame.
 */
#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::FillMethod;
using engine::UiRect;

// Pure red matches the {1, 0, 0, 1} given to MakeImage, so the area helpers can pick the image's
// triangles out of the frame by colour.
constexpr ImU32 kRed = IM_COL32(255, 0, 0, 255);

// One fill setup with its expected result. areaShare and region complement each other: the share
// fixes how much is drawn but not where, and the region fixes where but not how much.
struct FillCase {
    const char* name;
    engine::SpriteShape shape;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float areaShare; // of the whole shape's area
    UiRect region;   // where every covered point lies, as fractions of the rectangle
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of FillCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageFill : public engine::testing::UiFixture, public ::testing::WithParamInterface<FillCase> {};

// The image is 200 x 100 at (100, 300) so that horizontal and vertical shares differ.
TEST_P(ImageFill, CoversItsShareOfTheRectangle) {
    const FillCase& c = GetParam();
    engine::Object& canvas = MakeCanvas("canvas");
    engine::Object& o = MakeImage("bar", canvas, {100, 300}, {200, 100}, {1, 0, 0, 1});
    auto& image = *o.GetComponent<engine::Image>();
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->shape = c.shape;
    image.sprite = sprite;
    // The baseline has to be drawn without a fill. A circle or ring covers less than the 200 x 100
    // rectangle, so its share can only be taken against its own measured area.
    image.fillMethod = FillMethod::None;
    StepFrames(1);
    const float whole = engine::testing::OpaqueArea(engine::testing::DrawnTriangles(), kRed);
    // This also guards the division below: with nothing drawn the share would be a division by
    // zero.
    ASSERT_GT(whole, 0.0f);

    image.fillMethod = c.method;
    image.fillOrigin = c.origin;
    image.fillClockwise = c.clockwise;
    image.fillAmount = c.amount;
    StepFrames(1);
    const auto tris = engine::testing::DrawnTriangles();
    // The tolerance is a share, not pixels: for the plain rectangle 0.01 of 20000 allows an error
    // of 200 square pixels.
    EXPECT_NEAR(engine::testing::OpaqueArea(tris, kRed) / whole, c.areaShare, 0.01f);
    // An empty fill leaves no red triangles, so there are no bounds to compare.
    if (c.areaShare > 0.0f) {
        const UiRect b = engine::testing::OpaqueBounds(tris, kRed);
        // Turns the region's fractions into screen pixels. For HorizontalQuarterFromRight, x runs
        // from 100 + 0.75 * 200 = 250 to 100 + 200 = 300, and y from 300 to 400.
        const glm::vec2 min = glm::vec2(100, 300) + c.region.min * glm::vec2(200, 100);
        const glm::vec2 max = glm::vec2(100, 300) + c.region.max * glm::vec2(200, 100);
        // The bounds only have to lie inside the region, not reach its edges. The area check above
        // is what catches a fill that is too small.
        EXPECT_GE(b.min.x, min.x - 0.01f);
        EXPECT_GE(b.min.y, min.y - 0.01f);
        EXPECT_LE(b.max.x, max.x + 0.01f);
        EXPECT_LE(b.max.y, max.y + 0.01f);
    }
}

using S = engine::SpriteShape;
// The meaning of the origin number depends on the method: horizontal uses 0 for left and 1 for
// right, vertical 0 for bottom and 1 for top, and radial 0 for bottom, 1 for right and 2 for top.
// Since y grows downwards, a clockwise quarter from the right lands in the lower right, which is
// {0.5, 0.5} to {1, 1} for the ring. The three-quarter case spans the whole rectangle, so there
// only the area can fail.
INSTANTIATE_TEST_SUITE_P(
    Methods, ImageFill,
    ::testing::Values(
        FillCase{"HorizontalHalfFromLeft",
                 S::Rect,
                 FillMethod::Horizontal,
                 0,
                 true,
                 0.5f,
                 0.5f,
                 {{0, 0}, {0.5f, 1}}},
        FillCase{"HorizontalQuarterFromRight",
                 S::Rect,
                 FillMethod::Horizontal,
                 1,
                 true,
                 0.25f,
                 0.25f,
                 {{0.75f, 0}, {1, 1}}},
        FillCase{"VerticalHalfFromBottom",
                 S::Rect,
                 FillMethod::Vertical,
                 0,
                 true,
                 0.5f,
                 0.5f,
                 {{0, 0.5f}, {1, 1}}},
        FillCase{"VerticalThirdFromTop",
                 S::Rect,
                 FillMethod::Vertical,
                 1,
                 true,
                 1.0f / 3,
                 1.0f / 3,
                 {{0, 0}, {1, 1.0f / 3}}},
        FillCase{"RadialHalfFromTopClockwise",
                 S::Rect,
                 FillMethod::Radial360,
                 2,
                 true,
                 0.5f,
                 0.5f,
                 {{0.5f, 0}, {1, 1}}},
        FillCase{"RadialQuarterFromTopClockwise",
                 S::Rect,
                 FillMethod::Radial360,
                 2,
                 true,
                 0.25f,
                 0.25f,
                 {{0.5f, 0}, {1, 0.5f}}},
        FillCase{"RadialQuarterFromTopCounterClockwise",
                 S::Rect,
                 FillMethod::Radial360,
                 2,
                 false,
                 0.25f,
                 0.25f,
                 {{0, 0}, {0.5f, 0.5f}}},
        FillCase{"RadialThreeQuartersFromBottom",
                 S::Rect,
                 FillMethod::Radial360,
                 0,
                 true,
                 0.75f,
                 0.75f,
                 {{0, 0}, {1, 1}}},
        FillCase{
            "CircleRadialHalf", S::Circle, FillMethod::Radial360, 2, true, 0.5f, 0.5f, {{0.5f, 0}, {1, 1}}},
        FillCase{"RingRadialQuarter",
                 S::Ring,
                 FillMethod::Radial360,
                 1,
                 true,
                 0.25f,
                 0.25f,
                 {{0.5f, 0.5f}, {1, 1}}},
        FillCase{"RoundedHorizontalHalf",
                 S::RoundedRect,
                 FillMethod::Horizontal,
                 0,
                 true,
                 0.5f,
                 0.5f,
                 {{0, 0}, {0.5f, 1}}},
        FillCase{"Empty", S::Rect, FillMethod::Horizontal, 0, true, 0.0f, 0.0f, {{0, 0}, {1, 1}}},
        FillCase{"Full", S::Circle, FillMethod::Radial360, 0, true, 1.0f, 1.0f, {{0, 0}, {1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

class ImageDraw : public engine::testing::UiFixture {};

TEST_F(ImageDraw, FillHalfCoversHalfOfThePlainRectangle) {
    engine::Object& canvas = MakeCanvas("canvas");
    engine::Object& o = MakeImage("bar", canvas, {0, 0}, {300, 40}, {1, 0, 0, 1});
    auto& image = *o.GetComponent<engine::Image>();
    image.fillMethod = FillMethod::Horizontal;
    image.fillAmount = 0.5f;
    StepFrames(1);
    // Half of the 300 wide bar is 150, times 40 tall gives 6000 square pixels.
    EXPECT_NEAR(engine::testing::OpaqueArea(engine::testing::DrawnTriangles(), kRed), 150.0f * 40.0f, 1.0f);
}

TEST_F(ImageDraw, HiddenThingsDrawNothing) {
    engine::Object& canvas = MakeCanvas("canvas");
    engine::Object& panel = Make("panel", &canvas);
    MakeImage("a", panel, {0, 0}, {100, 100}, {1, 0, 0, 1});
    // Returns the red area in pixels, not a number of images. It steps a frame first, so each call
    // sees the change made just before it.
    auto countRed = [&] {
        StepFrames(1);
        return engine::testing::OpaqueArea(engine::testing::DrawnTriangles(), kRed);
    };
    // The image must be visible at the start, or the zeros below would prove nothing.
    ASSERT_GT(countRed(), 0.0f);
    panel.SetActive(false);
    EXPECT_EQ(countRed(), 0.0f) << "inactive parent";
    // Each way of hiding is undone before the next is tried, so that every zero has a single
    // cause.
    panel.SetActive(true);
    auto& group = panel.AddComponent<engine::CanvasGroup>();
    group.alpha = 0.0f;
    EXPECT_EQ(countRed(), 0.0f) << "group alpha 0";
    group.alpha = 1.0f;
    canvas.GetComponent<engine::Canvas>()->SetEnabled(false);
    EXPECT_EQ(countRed(), 0.0f) << "disabled canvas";
}

TEST_F(ImageDraw, GroupAlphaFadesVertices) {
    engine::Object& canvas = MakeCanvas("canvas");
    canvas.AddComponent<engine::CanvasGroup>().alpha = 0.5f;
    MakeImage("a", canvas, {0, 0}, {100, 100}, {1, 0, 0, 1});
    StepFrames(1);
    // The alpha is the top byte of an ImU32, and 0.5 * 255 = 127.5 rounds up to 128. kRed itself
    // has alpha 255, so OfColor must compare the colour without alpha for a faded triangle to
    // count here.
    int faded = 0;
    for (const auto& t : engine::testing::DrawnTriangles())
        if (t.OfColor(kRed) && (t.v[0].col >> 24) == 128) ++faded;
    EXPECT_GT(faded, 0);
}

} // namespace
