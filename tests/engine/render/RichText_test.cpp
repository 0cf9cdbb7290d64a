/*
 * Checks how rich text is broken into lines of words and sprites, and that UI text and world text
 * place such a line alike. The parameterised test builds a layout, writes its atoms back as plain
 * text with '#' for a sprite, and compares line widths with sums measured separately from the
 * glyphs. The last test draws one string by both routes and compares the bounds of the triangles
 * by colour. Both rely on the fixture, which supplies the font for measuring and registers the
 * sprite that the tags look up.
 */
#include <cfloat>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RichText.h"
#include "engine/render/ShapeMesh.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::RichTextLayout;
using engine::UiRect;
using engine::testing::DrawnTriangle;

// In the drawing test green marks the sprite and white the glyphs, so each can be found among the
// triangles by colour alone.
constexpr ImU32 kGreen = IM_COL32(0, 255, 0, 255);
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr float kSize = 40.0f;

// A UI with the fonts loaded and a green "Money" sprite.
class RichText : public engine::testing::UiFixture {
protected:
    // The resource name is what a sprite tag refers to. "Gems" is not registered here, and the
    // unknown tag case depends on that.
    RichText() {
        auto money = std::make_shared<engine::Sprite>();
        money->color = {0, 1, 0, 1};
        engine::Resources::Add("Money", money);
    }
    ImFont* Font() { return ui().TextFont(false); }
    // The width of a line written with '#' for each sprite.
    float Measure(const std::string& line) {
        // Text between sprites is measured run by run. The '#' appended in the loop flushes the
        // last run and is not counted as a sprite: "10#x" gives the runs "10" and "x" plus one
        // sprite advance of size and gap.
        float w = 0.0f;
        std::string run;
        for (char c : line + '#') {
            if (c != '#') {
                run += c;
                continue;
            }
            w += engine::ShapeMesh::MeasureGlyphs(Font(), kSize, run);
            run.clear();
        }
        const auto sprites = std::count(line.begin(), line.end(), '#');
        return w + float(sprites) * kSize * (RichTextLayout::kSpriteSize + RichTextLayout::kSpriteGap);
    }
    // A line's atoms written back: words and spaces as they are, sprites as '#'.
    static std::string Written(const RichTextLayout& layout, const RichTextLayout::Line& line) {
        // A line covers the atoms from first up to but not including end.
        std::string s;
        for (size_t i = line.first; i < line.end; ++i) {
            const auto& a = layout.Atoms()[i];
            if (a.kind == RichTextLayout::Kind::Sprite)
                s += '#';
            else
                s.append(a.text);
        }
        return s;
    }
};

struct LayoutCase {
    const char* name;
    std::string text;
    const char* wrapAt;             // lines must fit the width of this text; null for no wrapping
    std::vector<std::string> lines; // '#' for a sprite; trailing spaces are left unmeasured
};
// Found by gtest through its argument type, so a failure prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class RichTextLayouts : public RichText, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RichTextLayouts, BreaksAndMeasuresLines) {
    const LayoutCase& c = GetParam();
    RichTextLayout layout;
    // The small slack keeps a line that exactly fits the given text from wrapping through
    // rounding. FLT_MAX leaves just the explicit line breaks.
    layout.Build(c.text, Font(), kSize, c.wrapAt ? Measure(c.wrapAt) + 0.01f : FLT_MAX);
    ASSERT_EQ(layout.Lines().size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
        const std::string written = Written(layout, layout.Lines()[i]);
        EXPECT_EQ(written.substr(0, c.lines[i].size()), c.lines[i]) << "line " << i;
        // Trailing spaces stay in the line but not in its width: "ab cd " is trimmed to "ab cd".
        // For an empty line npos + 1 wraps to 0, which gives an empty string and a width of 0.
        const std::string trimmed = c.lines[i].substr(0, c.lines[i].find_last_not_of(' ') + 1);
        EXPECT_NEAR(layout.Lines()[i].width, Measure(trimmed), 0.01f) << "line " << i;
    }
}

// A sprite joins the word it touches, so "10#x" moves to the next line whole. A word wider than
// the limit is not split, and a final line break leaves an empty last line. The case names become
// test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextLayouts,
    ::testing::Values(LayoutCase{"PriceWithASprite", "10<sprite name=Money>", nullptr, {"10#"}},
                      LayoutCase{"UnknownTagDrawsNothing", "5<sprite name=Gems>6", nullptr, {"56"}},
                      LayoutCase{"PlainAngleBracket", "a<b c", nullptr, {"a<b c"}},
                      LayoutCase{"NewLines", "ab\ncd\r\n", nullptr, {"ab", "cd", ""}},
                      LayoutCase{"WrapsBetweenWords", "ab cd ef", "ab cd", {"ab cd ", "ef"}},
                      LayoutCase{
                          "SpritesStickToTheirWord", "ab 10<sprite name=Money>x", "ab 10", {"ab ", "10#x"}},
                      LayoutCase{"ALongWordOverflowsItsOwnLine", "abcdef gh", "ab", {"abcdef ", "gh"}}),
    [](const auto& info) { return std::string(info.param.name); });

// World texts and UI texts draw a line through the same layout: the same text, font and size
// centred on the same point puts the sprite and the glyphs in the same places.
TEST_F(RichText, UiTextAndWorldTextPlaceALineAlike) {
    const std::string text = "10 <sprite name=Money>ab";
    // The box runs from (100, 200) to (600, 280). Its centre (350, 240) is where the world text is
    // placed, matching the centred alignment of the UI text.
    const UiRect box = UiRect::FromPosSize({100, 200}, {500, 80});
    engine::Object& canvas = MakeCanvas("canvas");
    engine::Object& label = Make("label", &canvas);
    Place(label, box.min, box.Size());
    auto& t = label.AddComponent<engine::Text>();
    t.text = text;
    t.fontSize = kSize;
    t.alignment = engine::TextAnchor::MiddleCenter;
    StepFrames(1);
    const std::vector<DrawnTriangle> ui = engine::testing::DrawnTriangles();

    engine::TextItem item{text, box.Center(), kSize, engine::Color(1.0f), engine::Color(0.0f), false, 1.0f, 0.0f};
    // A separate draw list keeps the world text apart from the UI triangles. It has to be reset
    // and given a texture and a clip rectangle before geometry is added.
    ImDrawList dl(ImGui::GetDrawListSharedData());
    dl._ResetForNewFrame();
    dl.PushTextureID(ImGui::GetIO().Fonts->TexID);
    dl.PushClipRect(ImVec2(0, 0), ImVec2(720, 1280));
    engine::ShapeMesh mesh;
    // Solid shapes sample the white pixel of the font atlas, so they can share a texture with the
    // glyphs.
    mesh.whiteUv = ImGui::GetIO().Fonts->TexUvWhitePixel;
    RichTextLayout layout;
    mesh.Begin(&dl);
    engine::DrawWorldText(mesh, layout, Font(), item);
    mesh.End();
    std::vector<DrawnTriangle> world;
    engine::testing::AppendTriangles(dl, world);

    for (const ImU32 colour : {kGreen, kWhite}) {
        const UiRect a = engine::testing::OpaqueBounds(ui, colour);
        const UiRect b = engine::testing::OpaqueBounds(world, colour);
        // Without this, a colour missing from both drawings could pass as a match of two empty
        // bounds.
        ASSERT_GT(a.Area(), 0.0f);
        // World texts start their runs on whole pixels.
        EXPECT_NEAR(a.min.x, b.min.x, 1.0f);
        EXPECT_NEAR(a.max.x, b.max.x, 1.0f);
        EXPECT_NEAR(a.min.y, b.min.y, 1.0f);
        EXPECT_NEAR(a.max.y, b.max.y, 1.0f);
    }
}

} // namespace
