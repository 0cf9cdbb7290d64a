/*
 * Turns a string with inline sprite tags into lines of words and sprites and draws them as
 * triangles. Build works in two passes: Tokenize cuts the text into measured atoms, then
 * BreakLines groups them into index ranges, which Draw walks to feed a ShapeMesh. Word and space
 * atoms are views into the caller's string, so that string must stay alive and unchanged until
 * Draw is done. DrawWorldText runs the whole sequence for one label, reusing the layout it is
 * given.
 */
#include "engine/render/RichText.h"

#include <algorithm>
#include <cfloat>

#include "engine/render/RenderBackend.h"
#include "engine/render/ShapeMesh.h"
#include "engine/render/SpriteTag.h"

namespace engine {

namespace {
bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

void RichTextLayout::Build(std::string_view text, const ImFont* font, float size, float maxWidth) {
    _atoms.clear();
    _lines.clear();
    if (!font) return;
    Tokenize(text, font, size);
    BreakLines(maxWidth);
}

float RichTextLayout::Width() const {
    float w = 0.0f;
    for (const Line& l : _lines)
        w = std::max(w, l.width);
    return w;
}

void RichTextLayout::Draw(ShapeMesh& mesh, glm::vec2 min, glm::vec2 max, const RichTextStyle& style) const {
    static constexpr glm::vec2 kAround[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const float o = style.outline;
    const glm::vec4 spriteTint(1.0f, 1.0f, 1.0f, style.color.a);
    auto origin = [&](glm::vec2 p) { return style.pixelSnap ? glm::floor(p) : p; };
    // Spare height is shared out by align.y. With min equal to max and align 0.5, two lines of
    // size and step 20 start 20 above the point, so the block straddles it.
    float y = min.y + (max.y - min.y - Height(style.size, style.step)) * style.align.y;
    for (const Line& line : _lines) {
        float x = min.x + (max.x - min.x - line.width) * style.align.x;
        for (size_t i = line.first; i < line.end;) {
            const Atom& a = _atoms[i];
            if (a.kind == Kind::Sprite) {
                const float side = style.size * kSpriteSize;
                const glm::vec2 lo(x, y + (style.size - side) * 0.5f), hi = lo + side;
                // Goes in before the sprite, which then covers all but a rim of width o.
                if (o > 0.0f) mesh.AddSpriteShape(a.sprite, lo - o, hi + o, style.outlineColor);
                mesh.AddSprite(a.sprite, lo, hi, spriteTint);
                x += a.width;
                ++i;
                continue;
            }
            // Words and spaces that follow each other in the text are drawn as one run.
            size_t j = i;
            float width = 0.0f;
            // Starting from this atom's own first character makes the first test succeed, so j
            // passes i and the outer loop advances. A skipped '\r' or unknown tag leaves a gap
            // between the pointers and ends the run there.
            const char* end = a.text.data();
            while (j < line.end && _atoms[j].kind != Kind::Sprite && _atoms[j].text.data() == end) {
                width += _atoms[j].width;
                end = _atoms[j].text.data() + _atoms[j].text.size();
                ++j;
            }
            const std::string_view run(a.text.data(), size_t(end - a.text.data()));
            if (o > 0.0f)
                for (const glm::vec2 d : kAround)
                    mesh.AddGlyphs(style.font, style.size, origin(glm::vec2(x, y) + d * o), run,
                                   style.outlineColor);
            mesh.AddGlyphs(style.font, style.size, origin(glm::vec2(x, y)), run, style.color);
            x += width;
            i = j;
        }
        y += style.step;
    }
}

void DrawWorldText(ShapeMesh& mesh, RichTextLayout& layout, ImFont* font, const TextItem& t) {
    layout.Build(t.text, font, t.pixelSize, FLT_MAX);
    RichTextStyle style;
    style.font = font;
    style.size = style.step = t.pixelSize;
    style.align = glm::vec2(0.5f);
    style.color = t.color;
    // At least one pixel, because Draw floors each origin and a smaller offset could put a copy on
    // the text's own pixel. Size 36 gives 2, size 12 gives 1.
    style.outline = t.outline ? std::max(1.0f, t.pixelSize / 18.0f) : 0.0f;
    style.outlineColor = t.outlineColor;
    style.pixelSnap = true;
    layout.Draw(mesh, t.position, t.position, style);
}

void RichTextLayout::Tokenize(std::string_view s, const ImFont* font, float size) {
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\r') {
            ++i;
        } else if (c == '\n') {
            _atoms.push_back({Kind::Break, {}});
            ++i;
        } else if (std::string_view name; c == '<') {
            size_t len = 0;
            if (ParseSpriteTag(s.substr(i), name, len)) {
                // A well-formed tag is skipped even when no sprite is found for its name, so it
                // leaves neither a gap nor its source text.
                if (auto sp = FindTagSprite(name))
                    _atoms.push_back({Kind::Sprite, {}, sp.get(), size * (kSpriteSize + kSpriteGap)});
                i += len;
            } else {
                _atoms.push_back({Kind::Word, s.substr(i, 1)}); // a plain '<'
                ++i;
            }
        } else if (IsSpace(c)) {
            const size_t start = i;
            while (i < s.size() && IsSpace(s[i]))
                ++i;
            _atoms.push_back({Kind::Space, s.substr(start, i - start)});
        } else {
            const size_t start = i;
            while (i < s.size() && !IsSpace(s[i]) && s[i] != '\n' && s[i] != '\r' && s[i] != '<')
                ++i;
            _atoms.push_back({Kind::Word, s.substr(start, i - start)});
        }
    }
    for (Atom& a : _atoms)
        if (a.kind == Kind::Word || a.kind == Kind::Space)
            a.width = ShapeMesh::MeasureGlyphs(font, size, a.text);
}

void RichTextLayout::BreakLines(float maxWidth) {
    Line line;
    float width = 0.0f; // including trailing spaces
    size_t i = 0;
    auto finish = [&](size_t end) {
        line.end = end;
        _lines.push_back(line);
        line = Line{};
        line.first = end;
        width = 0.0f;
    };
    while (i < _atoms.size()) {
        const Atom& a = _atoms[i];
        if (a.kind == Kind::Break) {
            // The line ends before the Break atom and the next one starts after it, so Draw never
            // meets a Break.
            finish(i);
            line.first = ++i;
            continue;
        }
        if (a.kind == Kind::Space) {
            width += a.width;
            ++i;
            continue;
        }
        size_t j = i;
        float chunk = 0.0f;
        while (j < _atoms.size() && (_atoms[j].kind == Kind::Word || _atoms[j].kind == Kind::Sprite))
            chunk += _atoms[j++].width;
        // The spaces before a wrapped chunk stay, unseen, at the end of the line above.
        if (line.width > 0.0f && width + chunk > maxWidth) finish(i);
        width += chunk;
        line.width = width;
        i = j;
    }
    // Runs even with no atoms left: empty text yields one empty line, and a final "\n" adds one
    // more.
    finish(_atoms.size());
}

} // namespace engine
