#pragma once

#include <string>

#include "engine/core/Transient.h"

#include "engine/ui/Graphic.h"

struct ImFont;

namespace engine {

// A text in DejaVu Sans (or Bold) laid out in the element's rectangle: lines break at "\n" and,
// with `wrap`, between words that would cross the right edge. Text that does not fit overflows,
// unless `bestFit` shrinks it.
//
// Rich text: <sprite name=Money> (or name="Money") draws the sprite named "Money"
// (Resources::Load<Sprite>) inline, a square as tall as the text, in the sprite's own colours; an
// unknown name draws nothing. Any other '<' is shown as written.
// Texts do not catch pointers unless raycastTarget is set: a label on a button lets the tap reach
// the button's image.
class Text : public AGraphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 36.0f; // canvas units: the line height
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1.0f; // multiple of fontSize between line tops
    // Shrinks the text, in whole canvas units down to minFontSize, until it fits the rectangle
    // (breaking lines first, with `wrap`). At minFontSize it overflows as any text does.
    bool bestFit = false;
    float minFontSize = 18.0f;

    void Populate(UiMesh& mesh, const UiRect& rect, float scale) const override;
    bool TakeContentChange() override;
    // The size the text takes when laid out for a rectangle `width` logical pixels wide
    // (infinite for no wrapping). Needs a UiSystem (the fonts); zero without one.
    glm::vec2 PreferredSize(float width, float scale = 1.0f) const;

    static void Describe(TypeBuilder<Text>& t);

private:
    struct Look {
        float fontSize = 0.0f;
        bool bold = false;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool wrap = false;
        float lineSpacing = 0.0f;
        bool bestFit = false;
        float minFontSize = 0.0f;
        bool operator==(const Look&) const = default;
    };
    Transient<Look> _built;
    // A copy of the text drawn: assigned into, so a text no longer than any before allocates nothing.
    Transient<std::string> _builtText;

    // The font size, logical pixels, the text is drawn at in `rect`.
    float DrawnSize(const ImFont* font, const UiRect& rect, float scale) const;
};

} // namespace engine
