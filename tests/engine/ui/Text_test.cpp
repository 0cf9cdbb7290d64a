/*
 * Draws labels and measures the result by colour: text is white, while the registered test sprite
 * is green, so one frame tells glyphs and inline sprites apart. The tests cover sprite tags, well
 * formed and broken, wrapping with alignment, and shrinking to fit a rectangle. A label is set up
 * by MakeText, changed through the reference it returns, and drawn by StepFrames before it is
 * measured. Exact glyph shapes are not checked, only bounds, areas and counts.
 */
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Object;
using engine::UiRect;

constexpr ImU32 kGreen = IM_COL32(0, 255, 0, 255);
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);

class TextDraw : public engine::testing::UiFixture {
protected:
    TextDraw() {
        auto money = std::make_shared<engine::Sprite>();
        money->color = {0, 1, 0, 1};
        // The name is what the tags in the tests refer to. Another name, such as Gems, is unknown.
        engine::Resources::Add("Money", money);
    }
    // Makes a new canvas on each call and draws nothing yet, so a caller can still change
    // wrapping, size or alignment before the first frame.
    engine::Text& MakeText(const std::string& s, glm::vec2 pos, glm::vec2 size) {
        Object& canvas = MakeCanvas("canvas");
        Object& o = Make("label", &canvas);
        Place(o, pos, size);
        auto& t = o.AddComponent<engine::Text>();
        t.text = s;
        t.fontSize = 40;
        return t;
    }
    // Glyph quads: two white triangles each.
    static int GlyphCount(const std::vector<engine::testing::DrawnTriangle>& tris) {
        int n = 0;
        for (const auto& t : tris)
            if (t.Opaque() && t.OfColor(kWhite)) ++n;
        return n / 2;
    }
};

TEST_F(TextDraw, InlineSpriteTagDrawsTheSpriteAfterTheText) {
    MakeText("10<sprite name=Money>", {100, 100}, {400, 60});
    StepFrames(1);
    const auto tris = engine::testing::DrawnTriangles();
    const UiRect sprite = engine::testing::OpaqueBounds(tris, kGreen);
    const UiRect text = engine::testing::OpaqueBounds(tris, kWhite);

    ASSERT_GT(sprite.Area(), 0.0f);
    // The font size is 40, so 36 is nine tenths of it. The line begins at y = 100, and its middle
    // is at 100 + 40 / 2 = 120, although the rectangle is 60 tall.
    EXPECT_NEAR(sprite.Width(), 36.0f, 0.5f) << "a square at text height";
    EXPECT_NEAR(sprite.Height(), 36.0f, 0.5f);
    EXPECT_NEAR(sprite.Center().y, 120.0f, 0.5f) << "centred on the line";
    EXPECT_EQ(GlyphCount(tris), 2);
    EXPECT_LE(text.max.x, sprite.min.x) << "after the digits";
    // Two digits at this size take up more than 20 pixels, so the sprite cannot have been drawn
    // over them.
    EXPECT_GT(sprite.min.x, 100.0f + 20.0f);
}

struct TagCase {
    const char* text;
    bool sprite;
    int glyphs;
};
void PrintTo(const TagCase& c, std::ostream* os) {
    *os << c.text;
}

class TextTags : public TextDraw, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TextTags, OnlyAWellFormedTagWithAKnownNameDrawsASprite) {
    MakeText(GetParam().text, {0, 0}, {600, 60});
    StepFrames(1);
    const auto tris = engine::testing::DrawnTriangles();
    EXPECT_EQ(engine::testing::OpaqueArea(tris, kGreen) > 0.0f, GetParam().sprite);
    EXPECT_EQ(GlyphCount(tris), GetParam().glyphs);
}

// An unknown sprite name removes the tag and draws nothing for it, so only the 5 remains. A tag
// without its closing bracket is drawn as ordinary text: its 18 characters include one space,
// which leaves 17 glyphs.
INSTANTIATE_TEST_SUITE_P(Tags, TextTags,
                         ::testing::Values(TagCase{"5<sprite name=\"Money\">", true, 1},
                                           TagCase{"5 <sprite name='Money'> 6", true, 2},
                                           TagCase{"5<sprite name=Gems>", false, 1}, TagCase{"a<b", false, 3},
                                           TagCase{"<sprite name=Money", false, 17}));

TEST_F(TextDraw, WrapsBetweenWordsAndCentresEachLine) {
    engine::Text& t = MakeText("aaa", {0, 0}, {100, 100});
    // A width of 1000 leaves no reason to wrap, so this is the width of a single word.
    const float word = t.PreferredSize(1000).x;
    t.text = "aaa aaa";
    t.alignment = engine::TextAnchor::UpperCenter;
    auto& rt = *t.GetComponent<engine::RectTransform>();
    // Ten pixels more than one word is room for one word but not for two, whatever the font's
    // widths are.
    rt.sizeDelta = {word + 10, 200};
    StepFrames(1);
    const UiRect b = engine::testing::OpaqueBounds(engine::testing::DrawnTriangles(), kWhite);
    EXPECT_GT(b.Height(), 40.0f) << "two lines";
    // The rectangle starts at x = 0, so its middle is half its width. The width check below makes
    // sure that no line holds more than one word.
    EXPECT_NEAR(b.Center().x, (word + 10) / 2, 1.0f);
    EXPECT_LE(b.Width(), word + 0.5f);

    // The rectangle is still too narrow for both words, but now they stay on one line, which is
    // less than 40 tall.
    t.wrap = false;
    StepFrames(1);
    EXPECT_LT(engine::testing::OpaqueBounds(engine::testing::DrawnTriangles(), kWhite).Height(), 40.0f);
}

// Best fit: a title beside a button shrinks (after wrapping, if it may) until it fits its
// rectangle; a text that fits keeps its size; at the smallest size a text overflows.
struct FitCase {
    const char* name;
    const char* text;
    glm::vec2 size;
    bool wrap;
    bool fits;    // inside the rectangle once fitted
    bool shrinks; // drawn smaller than without fitting
    bool twoLines;
};

class TextFit : public TextDraw, public ::testing::WithParamInterface<FitCase> {};

TEST_P(TextFit, ShrinksUntilTheTextFitsItsRectangle) {
    const FitCase& c = GetParam();
    const glm::vec2 at{100, 100};
    engine::Text& t = MakeText(c.text, at, c.size);
    t.fontSize = 36;
    t.bold = true;
    t.wrap = c.wrap;
    t.alignment = engine::TextAnchor::MiddleLeft;
    StepFrames(1);
    // Measured before bestFit is switched on, as the reference for whether the text shrank.
    const UiRect plain = engine::testing::OpaqueBounds(engine::testing::DrawnTriangles(), kWhite);
    // With a practically endless width the text takes one line, so this is the height of one line
    // at the full size of 36.
    const float line = t.PreferredSize(1e6f).y;

    t.bestFit = true;
    StepFrames(1);
    const UiRect fitted = engine::testing::OpaqueBounds(engine::testing::DrawnTriangles(), kWhite);
    ASSERT_GT(fitted.Area(), 0.0f);
    if (c.fits) {
        EXPECT_GE(fitted.min.x, at.x - 0.5f);
        EXPECT_GE(fitted.min.y, at.y - 0.5f);
        EXPECT_LE(fitted.max.x, at.x + c.size.x + 0.5f);
        EXPECT_LE(fitted.max.y, at.y + c.size.y + 0.5f);
    } else {
        // Only a long word that cannot be broken gets here: it is still wider than 100 at the
        // smallest size.
        EXPECT_GT(fitted.Width(), c.size.x) << "overflows at the smallest size";
    }
    // A shrunken text must lose more than a tenth of its area, so that rounding does not pass for
    // shrinking. A text that already fits must keep exactly the same width.
    if (c.shrinks)
        EXPECT_LT(fitted.Width() * fitted.Height(), plain.Width() * plain.Height() * 0.9f);
    else
        EXPECT_EQ(fitted.Width(), plain.Width());
    // Text taller than one full-size line must be on two lines, even after it has shrunk.
    EXPECT_EQ(fitted.Height() > line, c.twoLines);
}

// The same 324 x 60 box serves three cases, so the outcome depends on the text and on wrap alone.
// OneLine may not wrap and has to shrink in width, while WrapsThenShrinks may use two lines but
// still has to get smaller for both to fit in 60.
INSTANTIATE_TEST_SUITE_P(
    Fit, TextFit,
    ::testing::Values(
        FitCase{"OneLine", "Build the workbench", {324, 60}, false, true, true, false},
        FitCase{"WrapsThenShrinks", "Customers are on the way!", {324, 60}, true, true, true, true},
        FitCase{"FitsAlready", "CLAIM", {324, 60}, true, true, false, false},
        FitCase{"TooLongAtTheSmallest", "Supercalifragilistic", {100, 60}, true, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
