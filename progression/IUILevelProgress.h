#pragma once

#include <string>

#include "reactive/ObservableData.h"

namespace game {

// The level-progress bar's model.
class IUILevelProgress {
public:
    virtual ~IUILevelProgress() = default;
    virtual ObservableData<bool>& Visible() = 0;
    // Fill, 0 to 1.
    virtual ObservableData<float>& Progress() = 0;
    // Text beside the bar.
    virtual ObservableData<std::string>& ProgressLabel() = 0;
};

} // namespace game
