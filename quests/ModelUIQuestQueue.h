/*
 * Stores the state of the quest window and hands it out through the IUIQuestQueue getters. Code
 * that knows the interface alone can fill the window, while Describe offers the same members by
 * name for binding.
 */
#pragma once

#include "quests/IUIQuestQueue.h"
#include "reactive/ModelBehaviour.h"
#include "reactive/Signals.h"

namespace game {

// The quest window: what it shows and its find and claim buttons.
class ModelUIQuestQueue : public ModelBehaviour, public IUIQuestQueue {
public:
    // Each getter returns the member itself, not a copy, so a subscription or a write reaches what
    // the window shows. A kept reference is good no longer than this component.
    ObservableData<bool>& ProgressVisible() override { return _progressVisible; }
    ObservableData<std::string>& ProgressLabel() override { return _progressLabel; }
    ObservableData<float>& Progress() override { return _progress; }
    ObservableData<std::string>& Title() override { return _title; }
    ObservableData<std::shared_ptr<engine::Sprite>>& Icon() override { return _icon; }
    ObservableData<bool>& Visible() override { return _visible; }
    ObservableData<bool>& ClaimVisible() override { return _claimVisible; }
    ObservableChannel& Bounce() override { return _bounce; }

    void BtnFind(SignalClick);
    void BtnClaim(SignalClick);

    static void Describe(engine::TypeBuilder<ModelUIQuestQueue>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    // The window, its progress and its claim button start hidden, so nothing shows until they are
    // switched on.
    ObservableData<bool> _progressVisible{false};
    ObservableData<std::string> _progressLabel;
    ObservableData<float> _progress{0.0f};
    ObservableData<std::string> _title;
    ObservableData<std::shared_ptr<engine::Sprite>> _icon;
    ObservableData<bool> _visible{false};
    ObservableData<bool> _claimVisible{false};
    ObservableChannel _bounce;
};

} // namespace game
