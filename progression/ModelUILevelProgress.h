#pragma once

#include <string>

#include "reactive/ModelBehaviour.h"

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

class ModelUILevelProgress : public ModelBehaviour, public IUILevelProgress {
public:
    ObservableData<bool>& Visible() override { return _visible; }
    ObservableData<float>& Progress() override { return _progress; }
    ObservableData<std::string>& ProgressLabel() override { return _progressLabel; }
    ObservableData<std::string>& ProgressOfTotal() override { return _progressOfTotal; }

    static void Describe(engine::TypeBuilder<ModelUILevelProgress>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    ObservableData<bool> _visible{false};
    ObservableData<float> _progress{0.0f};
    ObservableData<std::string> _progressLabel;
    ObservableData<std::string> _progressOfTotal;
};

} // namespace game
