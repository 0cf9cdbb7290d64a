#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/core/Transient.h"
#include "progression/LevelDataRecords.h"
#include "service_points/AServicePoint.h"
#include "stacking/StackableId.h"
#include "stacking/UnstackPoint.h"
#include "tween/EZ.h"

namespace game {

// A service done with consumable items: while a car is in service the node's unstack point takes
// items of kind `required` from carriers in reach, one at a time, each used up over the level's
// unstackDuration (real time); after requiredAmount of them the service is finished.
class ModelServicePointUnstack : public AServicePoint<ServicePointUnstackLevelData> {
public:
    StackableId required{};
    // Items per service [Limits: >= 1].
    int32_t requiredAmount = 4;
    // Items used so far for the current car.
    ObservableData<int> Amount{0};

    UnstackPoint* Point() const { return _unstack.Get(); }

    static void Describe(engine::TypeBuilder<ModelServicePointUnstack>& t);

protected:
    void OnCreate() override;
    // An item still being used is dropped with the point.
    void OnDestroy() override;

private:
    void OnBusy(const bool& busy);
    void OnItem(const StackableId& id);
    void Used();
    void Accept(bool accept);

    engine::Transient<engine::Ref<UnstackPoint>> _unstack;
    engine::Transient<EZ> _using;
    engine::Subscription _onUnstack;
    engine::Subscription _onBusy;
};

} // namespace game
