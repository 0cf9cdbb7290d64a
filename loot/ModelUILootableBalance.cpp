/*
 * Looks the balance service up afresh on each call and hands out a pointer to the service's own
 * observable, so no copy has to be kept in step.
 */
#include "loot/ModelUILootableBalance.h"

#include "foundation/Locator.h"
#include "loot/ILootableBalance.h"

GS_REGISTER_TYPE(game::ModelUILootableBalance)

namespace game {

void ModelUILootableBalance::Describe(engine::TypeBuilder<ModelUILootableBalance>& t) {
    t.Base<ModelBehaviour>().Property<&ModelUILootableBalance::BalanceLabel>("BalanceLabel");
}

ObservableData<std::string>* ModelUILootableBalance::BalanceLabel() const {
    ILootableBalance* balance = Locator::Resolve<ILootableBalance>();
    return balance ? &balance->BalanceLabel() : nullptr;
}

} // namespace game
