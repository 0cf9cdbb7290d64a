#include "engine/ui/Text.h"

#include <cfloat>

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

void Text::Populate(UiMesh& mesh, const UiRect& rect, float scale) const {
    ImFont* font = bold ? mesh.bold : mesh.regular;
    if (!font || text.empty()) return;
    const Color col = color * RendererColor();
    if (col.a <= 0.0f) return;
    const float size = fontSize * scale;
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
