/*
 * Passes a bool straight to the enabled state of a layout group or scroll view, doing nothing when
 * the component is absent.
 */
#include "reactive/VMLayout.h"

GS_REGISTER_TYPE(game::VMLayoutGroupEnabled)
GS_REGISTER_TYPE(game::VMScrollRectEnabled)

namespace game {

void VMLayoutGroupEnabled::Describe(engine::TypeBuilder<VMLayoutGroupEnabled>& t) {
    t.Base<AViewModel<bool, engine::LayoutGroup>>();
}

void VMLayoutGroupEnabled::OnValue(const bool& value) {
    // Only the component is switched, unlike VMActive, which switches the whole object.
    if (engine::LayoutGroup* group = ComponentRef()) group->SetEnabled(value);
}

void VMScrollRectEnabled::Describe(engine::TypeBuilder<VMScrollRectEnabled>& t) {
    t.Base<AViewModel<bool, engine::ScrollView>>();
}

void VMScrollRectEnabled::OnValue(const bool& value) {
    if (engine::ScrollView* scroll = ComponentRef()) scroll->SetEnabled(value);
}

} // namespace game
