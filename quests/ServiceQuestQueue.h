#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Transient.h"
#include "engine/render/Sprite.h"
#include "quests/AQuest.h"
#include "quests/IQuestQueue.h"
#include "reactive/ModelBehaviour.h"
#include "reactive/Signals.h"
#include "tween/EZ.h"

namespace game {

// The quest window's model.
class IUIQuestQueue {
public:
    virtual ~IUIQuestQueue() = default;
    virtual ObservableData<bool>& ProgressVisible() = 0;
    virtual ObservableData<std::string>& ProgressLabel() = 0;
    virtual ObservableData<float>& Progress() = 0;
    virtual ObservableData<std::string>& Title() = 0;
    virtual ObservableData<std::shared_ptr<engine::Sprite>>& Icon() = 0;
    virtual ObservableData<bool>& Visible() = 0;
    virtual ObservableData<bool>& ClaimVisible() = 0;
    virtual ObservableChannel& Bounce() = 0;
};

class ModelUIQuestQueue : public ModelBehaviour, public IUIQuestQueue {
public:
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
    ObservableData<bool> _progressVisible{false};
    ObservableData<std::string> _progressLabel;
    ObservableData<float> _progress{0.0f};
    ObservableData<std::string> _title;
    ObservableData<std::shared_ptr<engine::Sprite>> _icon;
    ObservableData<bool> _visible{false};
    ObservableData<bool> _claimVisible{false};
    ObservableChannel _bounce;
};

// Runs the level's quests one at a time, in sibling order; the index is persisted.
class ServiceQuestQueue : public ModelBehaviour, public IQuestQueue {
public:
    ObservableData<int>& QuestProgress() override { return _questProgress; }
    void CompleteQuest(bool automatic) override;
    void LookTarget() override;
    void ResetQuestProgress() override { _questProgress.SetValue(0); }

    AQuest* Current() const { return _current.Get(); }
    const std::vector<engine::Ref<AQuest>>& Quests() const { return _quests; }

    static void Describe(engine::TypeBuilder<ServiceQuestQueue>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void PushEventOfType(std::type_index type, const void* payload) override;

private:
    void StartQuest();
    void Tick();

    engine::Transient<std::vector<engine::Ref<AQuest>>> _quests;
    engine::Transient<engine::Ref<AQuest>> _current;
    ObservableData<int> _questProgress{0};
    engine::Transient<EZ> _nextStart;
    engine::Transient<glm::ivec2, -1> _shownCount;
};

// Removes its object once the player has passed quest `destroyStep`.
class QuestConditionalObject : public engine::Component {
public:
    int destroyStep = 0;
    static void Describe(engine::TypeBuilder<QuestConditionalObject>& t) {
        t.Field("destroyStep", &QuestConditionalObject::destroyStep);
    }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnProgress(const int& step);
    engine::Ref<ServiceQuestQueue> _queue;
};

} // namespace game
