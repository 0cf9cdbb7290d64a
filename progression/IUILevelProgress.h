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
    // Text beside the bar: the count of built nodes.
    virtual ObservableData<std::string>& ProgressLabel() = 0;
    // The count out of the total, "3/8": a count alone does not say how far there is to go.
    virtual ObservableData<std::string>& ProgressOfTotal() = 0;
};

} // namespace game
