#include "engine/ui/Text.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/render/SpriteTag.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/detail/UiMesh.h"

namespace engine {

namespace {

// Inline sprites: a square this share of the line height, and the gap after it.
constexpr float kSpriteSize = 0.9f;
constexpr float kSpriteGap = 0.08f;

enum class AtomKind : uint8_t { Word, Space, Sprite, Break };

struct Atom {
    AtomKind kind;
    std::string_view text;
    const Sprite* sprite = nullptr; // the resource table keeps it alive for the frame
    float width = 0.0f;
};

struct Line {
    size_t first = 0, end = 0; // atoms [first, end)
    float width = 0.0f;        // without trailing spaces
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

void Tokenize(std::string_view s, const ImFont* font, float size, std::vector<Atom>& out) {
    out.clear();
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\r') {
            ++i;
        } else if (c == '\n') {
            out.push_back({AtomKind::Break, {}});
            ++i;
        } else if (std::string_view name; c == '<') {
            size_t len = 0;
            if (ParseSpriteTag(s.substr(i), name, len)) {
                if (auto sp = FindTagSprite(name))
                    out.push_back({AtomKind::Sprite, {}, sp.get(), size * (kSpriteSize + kSpriteGap)});
                i += len;
            } else {
                out.push_back({AtomKind::Word, s.substr(i, 1)}); // a plain '<'
                ++i;
            }
        } else if (IsSpace(c)) {
            const size_t start = i;
            while (i < s.size() && IsSpace(s[i]))
                ++i;
            out.push_back({AtomKind::Space, s.substr(start, i - start)});
        } else {
            const size_t start = i;
            while (i < s.size() && !IsSpace(s[i]) && s[i] != '\n' && s[i] != '\r' && s[i] != '<')
                ++i;
            out.push_back({AtomKind::Word, s.substr(start, i - start)});
        }
    }
    for (Atom& a : out)
        if (a.kind == AtomKind::Word || a.kind == AtomKind::Space)
            a.width = UiMesh::MeasureGlyphs(font, size, a.text);
}

// Greedy breaking: words and sprites with no space between them stay on one line together.
void BreakLines(const std::vector<Atom>& atoms, float maxWidth, std::vector<Line>& lines) {
    lines.clear();
    Line line;
    float width = 0.0f; // including trailing spaces
    size_t i = 0;
    auto finish = [&](size_t end) {
        line.end = end;
        lines.push_back(line);
        line = Line{};
        line.first = end;
        width = 0.0f;
    };
    while (i < atoms.size()) {
        const Atom& a = atoms[i];
        if (a.kind == AtomKind::Break) {
            finish(i);
            line.first = ++i;
            continue;
        }
        if (a.kind == AtomKind::Space) {
            width += a.width;
            ++i;
            continue;
        }
        size_t j = i;
        float chunk = 0.0f;
        while (j < atoms.size() && (atoms[j].kind == AtomKind::Word || atoms[j].kind == AtomKind::Sprite))
            chunk += atoms[j++].width;
        // The spaces before a wrapped chunk stay, unseen, at the end of the line above.
        if (line.width > 0.0f && width + chunk > maxWidth) finish(i);
        width += chunk;
        line.width = width;
        i = j;
    }
    finish(atoms.size());
}

struct Scratch {
    std::vector<Atom> atoms;
    std::vector<Line> lines;
};
Scratch& S() {
    static Scratch s;
    return s;
}

// The widest line and the height of the block laid out in `lines`.
glm::vec2 BlockSize(const std::vector<Line>& lines, float size, float lineSpacing) {
    float w = 0.0f;
    for (const Line& l : lines)
        w = std::max(w, l.width);
    return {w, size * lineSpacing * float(lines.size() - 1) + size};
}

} // namespace

float Text::DrawnSize(const ImFont* font, const UiRect& rect, float scale) const {
    const float full = fontSize * scale;
    if (!bestFit || scale <= 0.0f) return full;
    Scratch& s = S();
    auto fits = [&](float size) {
        Tokenize(text, font, size, s.atoms);
        BreakLines(s.atoms, wrap ? rect.Width() + 0.01f : FLT_MAX, s.lines);
        const glm::vec2 block = BlockSize(s.lines, size, lineSpacing);
        return block.x <= rect.Width() + 0.01f && block.y <= rect.Height() + 0.01f;
    };
    if (fits(full)) return full;
    // Smaller letters never need more room: the largest whole size that fits, by halving.
    int lo = std::max(1, int(std::ceil(std::min(minFontSize, fontSize))));
    int hi = int(std::ceil(fontSize)) - 1;
    int best = lo;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (fits(float(mid) * scale)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return float(best) * scale;
}

void Text::Populate(UiMesh& mesh, const UiRect& rect, float scale) const {
    const ImFont* font = bold ? mesh.bold : mesh.regular;
    if (!font || text.empty()) return;
    const Color col = color * RendererColor();
    if (col.a <= 0.0f) return;
    const float size = DrawnSize(font, rect, scale);
    Scratch& s = S();
    Tokenize(text, font, size, s.atoms);
    BreakLines(s.atoms, wrap ? rect.Width() + 0.01f : FLT_MAX, s.lines);

    const float step = size * lineSpacing;
    const float blockHeight = step * float(s.lines.size() - 1) + size;
    const glm::vec2 frac = AnchorFraction(alignment);
    float y = rect.min.y + (rect.Height() - blockHeight) * frac.y;
    for (const Line& line : s.lines) {
        float x = rect.min.x + (rect.Width() - line.width) * frac.x;
        for (size_t i = line.first; i < line.end; ++i) {
            const Atom& a = s.atoms[i];
            if (a.kind == AtomKind::Sprite) {
                const float side = size * kSpriteSize;
                const UiRect box = UiRect::FromPosSize({x, y + (size - side) * 0.5f}, glm::vec2(side));
                mesh.AddSprite(a.sprite, box, {1.0f, 1.0f, 1.0f, col.a});
                x += a.width;
            } else if (a.kind == AtomKind::Word) {
                x += mesh.AddGlyphs(const_cast<ImFont*>(font), size, {x, y}, a.text, col);
            } else {
                x += a.width;
            }
        }
        y += step;
    }
}

glm::vec2 Text::PreferredSize(float width, float scale) const {
    UiSystem* ui = UiSystem::Current();
    const ImFont* font = ui ? ui->TextFont(bold) : nullptr;
    if (!font || text.empty()) return glm::vec2(0.0f);
    const float size = fontSize * scale;
    Scratch& s = S();
    Tokenize(text, font, size, s.atoms);
    BreakLines(s.atoms, wrap ? width + 0.01f : FLT_MAX, s.lines);
    return BlockSize(s.lines, size, lineSpacing);
}

} // namespace engine
