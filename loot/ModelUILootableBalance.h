#pragma once

#include <string>

#include "reactive/ModelBehaviour.h"

namespace game {

// The balance as the interface shows it: "BalanceLabel" is the balance service's label itself
// (unbound while no balance service is attached).
class ModelUILootableBalance : public ModelBehaviour {
public:
    ObservableData<std::string>* BalanceLabel() const;

    static void Describe(engine::TypeBuilder<ModelUILootableBalance>& t);
};

} // namespace game
