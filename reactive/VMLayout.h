#pragma once

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "reactive/AViewModel.h"

namespace game {

// Enables its object's layout group while the value is true.
class VMLayoutGroupEnabled : public AViewModel<bool, engine::LayoutGroup> {
public:
    static void Describe(engine::TypeBuilder<VMLayoutGroupEnabled>& t);

protected:
    void OnValue(const bool& value) override;
};

// Enables its object's scroll view while the value is true.
class VMScrollRectEnabled : public AViewModel<bool, engine::ScrollView> {
public:
    static void Describe(engine::TypeBuilder<VMScrollRectEnabled>& t);

protected:
    void OnValue(const bool& value) override;
};

} // namespace game
