#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

struct ImFont;

namespace engine {

class ShapeMesh;
class Sprite;
struct TextItem;

// How a laid out rich text is drawn.
struct RichTextStyle {
    ImFont* font = nullptr; // the font it was laid out in
    float size = 0.0f;      // the line height
    float step = 0.0f;      // between line tops
    // Where the block sits in its box and each line in the box's width, as fractions.
    glm::vec2 align{0.0f};
    glm::vec4 color{1.0f}; // glyphs; sprites keep their own colours and take its alpha
    float outline = 0.0f;  // the width of an outline around glyphs and sprites; 0 for none
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool pixelSnap = false; // runs of text start on whole pixels, as ImGui draws text
};

// The layout of rich text, one for UI texts and world texts: words, spaces and inline sprites
// (`<sprite name=X>`, see SpriteTag.h) measured in one font, then broken into lines at "\n" and,
// given a width, greedily between words. Words and sprites with no space between them stay on one
// line together. Positions are left to the caller (alignment differs), widths are not. The buffers
// keep their capacity: once warm, a layout allocates nothing. Main thread only (tag lookups).
class RichTextLayout {
public:
    // Inline sprites: a square this share of the line height, then a gap of this share.
    static constexpr float kSpriteSize = 0.9f;
    static constexpr float kSpriteGap = 0.08f;

    enum class Kind : uint8_t { Word, Space, Sprite, Break };
    struct Atom {
        Kind kind;
        std::string_view text;          // Word, Space: the characters (into the laid out text)
        const Sprite* sprite = nullptr; // Sprite: kept alive by the resource table for the frame
        float width = 0.0f;             // the advance, sprites with their gap
    };
    struct Line {
        size_t first = 0, end = 0; // atoms [first, end)
        float width = 0.0f;        // without trailing spaces
    };

    // [in] text      kept by the caller while the layout is read
    // [in] font      null lays out nothing
    // [in] size      the line height [Limits: > 0]
    // [in] maxWidth  lines break between words to stay within it; infinite for no wrapping
    void Build(std::string_view text, const ImFont* font, float size, float maxWidth);

    const std::vector<Atom>& Atoms() const { return _atoms; }
    const std::vector<Line>& Lines() const { return _lines; }
    // The widest line.
    float Width() const;
    // Line tops are `step` apart: the height of the block of lines.
    float Height(float size, float step) const {
        return _lines.empty() ? 0.0f : step * float(_lines.size() - 1) + size;
    }

    // Draws the lines into the box [min, max] (one point for a text centred on it).
    void Draw(ShapeMesh& mesh, glm::vec2 min, glm::vec2 max, const RichTextStyle& style) const;

private:
    void Tokenize(std::string_view s, const ImFont* font, float size);
    void BreakLines(float maxWidth);

    std::vector<Atom> _atoms;
    std::vector<Line> _lines;
};

// A world text: centred on its screen point, each line centred, in `font`. Lays out into `layout`.
void DrawWorldText(ShapeMesh& mesh, RichTextLayout& layout, ImFont* font, const TextItem& text);

} // namespace engine
