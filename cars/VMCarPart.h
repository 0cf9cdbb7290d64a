#pragma once

#include "reactive/AViewModel.h"

namespace game {

// Shows a car part by its state: of its object's children (the used part, then grades 1, 2, 3)
// the one for the value is shown and the rest hidden; a detached part (-1) shows none.
class VMCarPart : public AViewModel<int> {
public:
    static void Describe(engine::TypeBuilder<VMCarPart>& t) { t.Base<AViewModel<int>>(); }

protected:
    void OnValue(const int& value) override;
};

} // namespace game
