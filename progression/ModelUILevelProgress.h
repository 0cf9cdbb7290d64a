/*
 * Stores the bar's values and hands them out by reference, so whoever writes through the interface
 * and whoever watches by name share the same observables. Nothing is computed or checked here:
 * keeping the fill and the two texts in step is up to the writer.
 */
#pragma once

#include <string>

#include "progression/IUILevelProgress.h"
#include "reactive/ModelBehaviour.h"

namespace game {

// The level-progress bar: fill and label, as the level progress sets them.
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
    // The bar starts hidden, empty and without text until a writer sets it.
    ObservableData<bool> _visible{false};
    ObservableData<float> _progress{0.0f};
    ObservableData<std::string> _progressLabel;
    ObservableData<std::string> _progressOfTotal;
};

} // namespace game
