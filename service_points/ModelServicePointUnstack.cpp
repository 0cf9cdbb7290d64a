/*
 * Runs a service as a loop of opening and closing the unstack point. A car taken in sets IsBusy,
 * and OnBusy then lists `required` among the point's needs. Each delivered item reaches OnItem,
 * which closes the point and starts a timer; when that ends, Used counts the item and either
 * reopens the point or finishes the service. Finishing clears IsBusy, which closes the point
 * through OnBusy again.
 */
#include "service_points/ModelServicePointUnstack.h"

#include "engine/core/Enum.h"
#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "progression/ModelLevelNode.h"
#include "stacking/UnstackPoint.h"

GS_REGISTER_TYPE(game::ModelServicePointUnstack)

namespace game {

void ModelServicePointUnstack::Describe(engine::TypeBuilder<ModelServicePointUnstack>& t) {
    t.Base<AServicePoint<ServicePointUnstackLevelData>>()
        .Field("required", &ModelServicePointUnstack::required)
        .Field("requiredAmount", &ModelServicePointUnstack::requiredAmount)
        .AtLeast(1)
        .Member("Amount", &ModelServicePointUnstack::Amount);
}

void ModelServicePointUnstack::OnCreate() {
    // The node's own unstack point: anywhere below the node, else below this object.
    ModelLevelNode* node = Node();
    engine::Component& around = node ? static_cast<engine::Component&>(*node) : *this;
    _unstack = around.GetComponentInChildren<UnstackPoint>(true);
    UnstackPoint* point = _unstack.Get();
    if (!point) {
        StationUtil::ReportField(*this, "required", "no UnstackPoint in its node; it takes no items");
        return;
    }
    // An unset or unknown kind would leave every car waiting at this point for ever, silently.
    if (!engine::IsDeclared(required))
        StationUtil::ReportField(*this, "required", "not a known item kind; it takes no items");
    // Accept lists one kind at most, so a single slot is enough.
    point->Needs.reserve(1);
    point->OnUnstack.Subscribe(
        ObservableEvent<StackableId>::Callback::Bind<&ModelServicePointUnstack::OnItem>(this), _onUnstack);
    IsBusy.Subscribe(ObservableData<bool>::Callback::Bind<&ModelServicePointUnstack::OnBusy>(this), _onBusy);
}

// This override replaces the base one, which hides the bubble, so the base must be called as well.
void ModelServicePointUnstack::OnDestroy() {
    _using.Clear();
    AServicePoint::OnDestroy();
}

// Clearing first keeps repeated calls from listing the kind twice.
void ModelServicePointUnstack::Accept(bool accept) {
    UnstackPoint* point = _unstack.Get();
    if (!point) return;
    point->Needs.clear();
    if (accept) point->Needs.push_back(required);
}

void ModelServicePointUnstack::OnBusy(const bool& busy) {
    Accept(busy);
}

void ModelServicePointUnstack::OnItem(const StackableId& id) {
    if (id != required) return;
    // One item at a time: nothing more is taken while this one is used up.
    Accept(false);
    _using.Clear();
    _using = EZ::Spawn();
    // The timer holds a Ref and looks the point up again when it fires, so a point destroyed
    // meanwhile is skipped.
    _using.Delay(LevelData().unstackDuration)
        .Call([self = engine::Ref<ModelServicePointUnstack>(this)](EZData) {
            if (ModelServicePointUnstack* point = self.Get()) point->Used();
        });
}

void ModelServicePointUnstack::Used() {
    Amount.SetValue(Amount.Value() + 1);
    // With requiredAmount 4, items one to three reopen the point; the fourth gives 4 < 4, false,
    // and finishes the service.
    if (Amount.Value() < requiredAmount) {
        Accept(true);
        return;
    }
    FinishService(0);
    Accept(false);
    // Left at 4, the count would let the next car finish on its first item, since 5 < 4 is false.
    Amount.SetValue(0);
}

} // namespace game
