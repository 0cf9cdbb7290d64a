#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"
#include "progression/ALevelNodeContent.h"
#include "progression/LevelDataRecords.h"
#include "reactive/ObservableData.h"
#include "stacking/StackableId.h"
#include "stacking/StationUtil.h"

namespace engine {
class Object;
}

namespace game {

class Stackable;

// A station that takes one source kind from carriers at its interaction point, queues it, and
// makes one item of its level's target kind per conversion time onto an output column, from
// which carriers pick the results. Ticked by the stack runner after the emitters.
class ModelStackableConverter : public ALevelNodeContent<StackableConverterLevelData> {
public:
    // Reach around the interaction point, on the ground, strictly less [Limits: >= 0].
    float radius = 1.0f;
    // Most source items queued [Limits: >= 0].
    int capacity = 4;
    // Base of the output column; its up direction and rotation orient the column.
    engine::Ref<engine::Object> unstackAnchor;
    // Spacing of the output column, world units.
    float unstackStep = 0.5f;
    StackableId sourceId{};
    // Where carriers stand (the converter itself when not set).
    engine::Ref<engine::Object> interactionPoint;

    // Source items waiting to be converted.
    ObservableData<int> QueueCount{0};
    // Something is queued (drives the working look).
    ObservableData<bool> IsWork{false};
    // Results are waiting, or the player carries the source kind.
    ObservableData<bool> CanInteract{false};

    // TickTopup, TickWithdraw, TickProcess, TickTrigger.
    void TickUpdate();
    void TickTopup();
    void TickWithdraw();
    void TickProcess();
    void TickTrigger();

    bool HaveResult() const { return !_result.empty(); }
    bool IsEmpty() const { return _result.empty(); }
    // Produced items lying on the output column, bottom first.
    const std::vector<engine::Ref<Stackable>>& Result() const { return _result; }
    // Returns every produced item to its pool and forgets the queue.
    void Clear();

    // Every enabled simple converter.
    static ::game::Filter<ModelStackableConverter>& Filter();

    static void Describe(engine::TypeBuilder<ModelStackableConverter>& t);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    // Items left on the column would outlive the level in their pools' holder.
    void OnDestroy() override;

private:
    // The level names a kind that can be made; a built level that does not is reported once.
    bool CanProduce();
    void SetQueue(int count);

    engine::Transient<std::vector<engine::Ref<Stackable>>> _result;
    engine::Transient<float> _timer;
    engine::Transient<StationUtil::TargetCheck> _target;
};

} // namespace game
