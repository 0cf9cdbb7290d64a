/*
 * An integer balance whose changes go through SetValue, so subscribers and the stored preference
 * follow each real change.
 */
#include "reactive/ObservableBalance.h"

#include <cstdint>
#include <limits>

#include "reactive/ObservableUtils.h"

namespace game {

ObservableBalance::ObservableBalance(std::string_view type) : ObservableData<int>(0) {
    // Nothing can be owed.
    ObservableUtils::ConnectPref(*this, type, 0, [](int amount) { return amount < 0 ? 0 : amount; });
}

bool ObservableBalance::CanPay(int amount) const {
    return amount >= 0 && Value() >= amount;
}

bool ObservableBalance::TryPay(int amount) {
    if (!CanPay(amount)) return false;
    SetValue(Value() - amount);
    return true;
}

void ObservableBalance::Receive(int amount) {
    if (amount < 0) return;
    // Summed in 64 bits because int overflow is undefined: 2147483000 + 1000 gives 2147484000,
    // which is stored as 2147483647.
    const std::int64_t sum = std::int64_t{Value()} + amount;
    SetValue(sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(sum));
}

} // namespace game
