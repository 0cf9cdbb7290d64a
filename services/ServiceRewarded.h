#pragma once

#include "player/IRewarded.h"
#include "reactive/ModelBehaviour.h"

namespace game {

// No rewarded advertisement is connected: never ready, never calls back.
class ServiceRewarded : public ModelBehaviour, public IRewarded {
public:
    ObservableData<bool>& Ready() override { return _ready; }
    void Show(engine::Action) override {}

    static void Describe(engine::TypeBuilder<ServiceRewarded>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    ObservableData<bool> _ready{false};
};

} // namespace game
