/*
 * Writes model values into a text component as its string or colour. A string goes through
 * FormatInto, which fills the mask directly into the component's own text; the UI text is
 * preferred, and a world text is used only without one. Format does the same fill into a new
 * string.
 */
#include "reactive/VMLabel.h"

GS_REGISTER_TYPE(game::VMLabel)
GS_REGISTER_TYPE(game::VMLabelColor)

namespace game {

void VMLabel::Describe(engine::TypeBuilder<VMLabel>& t) {
    t.Base<AViewModel<std::string, engine::Text>>().Field("mask", &VMLabel::mask);
}

std::string VMLabel::Format(const std::string& mask, const std::string& value) {
    std::string out;
    FormatInto(out, mask, value);
    return out;
}

// `out` is cleared before the inputs are read, so it must not be the same string as `mask` or
// `value`.
void VMLabel::FormatInto(std::string& out, const std::string& mask, const std::string& value) {
    static constexpr std::string_view kSlot = "{0}";
    out.clear();
    size_t from = 0;
    // The search runs over the mask alone, so a "{0}" inside the value is not replaced again. Mask
    // "{0}/{0}" with value "7" appends "7", then "/7".
    for (size_t at = mask.find(kSlot); at != std::string::npos; at = mask.find(kSlot, from)) {
        out.append(mask, from, at - from).append(value);
        from = at + kSlot.size();
    }
    // Adds what follows the last slot; a mask without a slot is copied whole and the value does
    // not appear.
    out.append(mask, from, std::string::npos);
}

void VMLabel::OnValue(const std::string& value) {
    // Written in place: a label that changes every frame keeps its text's buffer.
    if (engine::Text* text = ComponentRef()) {
        FormatInto(text->text, mask, value);
        return;
    }
    if (auto* text = GetComponent<engine::WorldText>()) FormatInto(text->text, mask, value);
}

void VMLabelColor::Describe(engine::TypeBuilder<VMLabelColor>& t) {
    t.Base<AViewModel<engine::Color, engine::Text>>();
}

void VMLabelColor::OnValue(const engine::Color& value) {
    if (engine::Text* text = ComponentRef()) text->color = value;
}

} // namespace game
