#pragma once

#include <string_view>

#include "reactive/ObservableData.h"

namespace game {

// An integer amount with pay and receive rules, persisted under its own preference key.
class ObservableBalance : public ObservableData<int> {
public:
    // Models expose a balance where an integer observable is asked for.
    using ViewAs = ObservableData<int>;

    // Starts at 0, then is bound to the preference key `type` with default 0 (the stored amount
    // is loaded and every change written back).
    explicit ObservableBalance(std::string_view type);

    // True when 0 <= amount <= Value().
    bool CanPay(int amount) const;
    // Subtracts `amount` and returns true when CanPay(amount); otherwise changes nothing.
    bool TryPay(int amount);
    // Adds `amount` when it is >= 0 (a negative amount is ignored). Stops at the largest int
    // rather than wrapping round to a negative balance.
    void Receive(int amount);
};

} // namespace game
