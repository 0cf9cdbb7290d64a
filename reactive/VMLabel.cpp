#include "reactive/VMLabel.h"

GS_REGISTER_TYPE(game::VMLabel)
GS_REGISTER_TYPE(game::VMLabelColor)

namespace game {

void VMLabel::Describe(engine::TypeBuilder<VMLabel>& t) {
    t.Base<AViewModel<std::string, engine::Text>>().Field("mask", &VMLabel::mask);
}

std::string VMLabel::Format(const std::string& mask, const std::string& value) {
    static constexpr std::string_view kSlot = "{0}";
    std::string out;
    out.reserve(mask.size() + value.size());
    size_t from = 0;
    for (size_t at = mask.find(kSlot); at != std::string::npos; at = mask.find(kSlot, from)) {
        out.append(mask, from, at - from).append(value);
        from = at + kSlot.size();
    }
    return out.append(mask, from, std::string::npos);
}

void VMLabel::OnValue(const std::string& value) {
    if (engine::Text* text = ComponentRef()) {
        text->text = Format(mask, value);
        return;
    }
    if (auto* text = GetComponent<engine::WorldText>()) text->text = Format(mask, value);
}

void VMLabelColor::Describe(engine::TypeBuilder<VMLabelColor>& t) {
    t.Base<AViewModel<engine::Color, engine::Text>>();
}

void VMLabelColor::OnValue(const engine::Color& value) {
    if (engine::Text* text = ComponentRef()) text->color = value;
}

} // namespace game
