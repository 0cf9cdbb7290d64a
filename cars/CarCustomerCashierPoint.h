#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"

namespace game {

class ModelLootableStack;

// Where a customer stands to get its car's key, and the money pile it pays onto. Serves one
// customer at a time: IsBusy from the customer's arrival until its key is handed over.
class CarCustomerCashierPoint : public engine::Component {
public:
    // Payments land here; without a pile the customer's money is lost (and said so once).
    engine::Ref<ModelLootableStack> Stack;
    engine::Transient<bool> IsBusy;

    // Every active cashier point.
    static ::game::Filter<CarCustomerCashierPoint>& Filter();

    static void Describe(engine::TypeBuilder<CarCustomerCashierPoint>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace game
