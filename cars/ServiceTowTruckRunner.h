#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Transient.h"

namespace game {

// Dispatches the level's tow trucks and drives them. Every late frame: while some used spot is
// empty and names a route, the countdown runs; when it is out, a truck is sent along that spot's
// route if fewer than maxCount are out and some service point is built with a conveyor behind
// it (else the next try is a full spawnTimeout later). Then every truck takes its step.
class ServiceTowTruckRunner : public engine::Component {
public:
    // Most trucks in play at once [Limits: >= 0].
    int32_t maxCount = 3;
    // Seconds between dispatch attempts [Limits: >= 0].
    float spawnTimeout = 5.0f;

    ServiceTowTruckRunner();

    // Seconds to the next attempt.
    float Timer() const { return _timer; }

    // The garage can take cars in: a built service point hands them on to a conveyor.
    static bool CanTakeCars();

    static void Describe(engine::TypeBuilder<ServiceTowTruckRunner>& t);

protected:
    void OnLateUpdate() override;

private:
    engine::Transient<float> _timer;
};

} // namespace game
