#pragma once

#include <string_view>

#include "engine/render/Sprite.h"
#include "engine/ui/UiTypes.h"

namespace engine::gui {

// Immediate-mode widgets for a component's OnGui, drawn by Dear ImGui in the UI system's phone
// style (big type, rounded frames). They work only inside the GUI pass, between the "UINewFrame"
// and "UI" entries; elsewhere they draw nothing and report no taps. A tap on a window never
// reaches the canvases below it.

// A box drawn over everything at a screen rectangle, outside any window.
struct BoxStyle {
    float fontSize = 32.0f; // logical pixels
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    Color textColor{1.0f};
    Color background{0.0f, 0.0f, 0.0f, 0.55f};
    float rounding = 12.0f;
};

// A window centred on the screen, sized to its contents and at least 80% of the screen wide.
// With `open`, a close button in its title bar clears it. Call EndWindow whatever it returns;
// add widgets only when it returns true.
bool BeginWindow(std::string_view title, bool* open = nullptr);
void EndWindow();

void Label(std::string_view text);
// A full-width button; true on the frame it was tapped.
bool Button(std::string_view label);
// A label with an on/off switch at the right; a tap flips *value and returns true.
bool Switch(std::string_view label, bool* value);
// Text drawn as a link; true when tapped.
bool LinkButton(std::string_view label);
void Separator();
void Spacing();
// The next widget goes to the right of the last one.
void SameLine();

// A tappable text box at `rect` (logical pixels); true on the frame it was tapped.
bool Button(const UiRect& rect, std::string_view text, const BoxStyle& style);

} // namespace engine::gui
