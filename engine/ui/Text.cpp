/*
 * Lays out a string with one shared RichTextLayout, either to draw it into a mesh or to measure
 * it. Populate first settles the size through DrawnSize, then builds the layout again, because the
 * search leaves it at the last size tried. PreferredSize measures at the full fontSize and ignores
 * bestFit. TakeContentChange compares the fields with a snapshot to tell whether the text must be
 * drawn anew.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/render/RichText.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/detail/UiMesh.h"

namespace engine {

namespace {
RichTextLayout& Layout() {
    static RichTextLayout layout; // reused: texts are laid out every frame
    return layout;
}
} // namespace

float Text::DrawnSize(const ImFont* font, const UiRect& rect, float scale) const {
    const float full = fontSize * scale;
    if (!bestFit || scale <= 0.0f) return full;
    RichTextLayout& layout = Layout();
    auto fits = [&](float size) {
        layout.Build(text, font, size, wrap ? rect.Width() + 0.01f : FLT_MAX);
        return layout.Width() <= rect.Width() + 0.01f &&
               layout.Height(size, size * lineSpacing) <= rect.Height() + 0.01f;
    };
    if (fits(full)) return full;
    // Smaller letters never need more room: the largest whole size that fits, by halving.
    int lo = std::max(1, int(std::ceil(std::min(minFontSize, fontSize))));
    // The full size has already failed, so the search stays below it: 36 gives 35, and 36.5 gives
    // 36.
    int hi = int(std::ceil(fontSize)) - 1;
    // Stands when no size fits, so the text then overflows at the smallest one.
    int best = lo;
    // With sizes 18 to 35, 26 is tried first; if it fits, 27 to 35 remain, otherwise 18 to 25.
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
    ImFont* font = bold ? mesh.bold : mesh.regular;
    if (!font || text.empty()) return;
    const Color col = color * RendererColor();
    if (col.a <= 0.0f) return;
    const float size = DrawnSize(font, rect, scale);
    RichTextLayout& layout = Layout();
    layout.Build(text, font, size, wrap ? rect.Width() + 0.01f : FLT_MAX);

    RichTextStyle style;
    style.font = font;
    style.size = size;
    style.step = size * lineSpacing;
    style.align = AnchorFraction(alignment);
    style.color = col;
    layout.Draw(mesh, rect.min, rect.max, style);
}

bool Text::TakeContentChange() {
    // Taken before the comparison, so a pending colour change is used up even when the text
    // changed too.
    const bool colors = TakeColorChange();
    const Look now{fontSize, bold, alignment, wrap, lineSpacing, bestFit, minFontSize};
    const Look& built = _built;
    const std::string& builtText = _builtText;
    if (built == now && builtText == text) return colors;
    _built = now;
    _builtText.assign(text);
    return true;
}

glm::vec2 Text::PreferredSize(float width, float scale) const {
    UiSystem* ui = UiSystem::Current();
    const ImFont* font = ui ? ui->TextFont(bold) : nullptr;
    if (!font || text.empty()) return glm::vec2(0.0f);
    const float size = fontSize * scale;
    RichTextLayout& layout = Layout();
    layout.Build(text, font, size, wrap ? width + 0.01f : FLT_MAX);
    return {layout.Width(), layout.Height(size, size * lineSpacing)};
}

} // namespace engine
