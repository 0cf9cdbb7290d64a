#pragma once

#include "engine/platform/Haptics.h"
#include "reactive/ModelBehaviour.h"
#include "stacking/IVibration.h"

namespace game {

// Haptic feedback through the engine's haptics, switched by the player ("IsActive", stored
// under "vibrationActive", on by default) and rate-limited: at most one pattern per 0.1 s of
// real time; calls in between are dropped, not queued.
class ServiceVibration : public ModelBehaviour, public IVibration {
public:
    // Shortest real time between two haptics [seconds].
    static constexpr double MinInterval = 0.1;

    ObservableData<bool>& IsActive() override { return _isActive; }
    void Light() override { Play(engine::HapticPattern::Light); }
    void Medium() override { Play(engine::HapticPattern::Medium); }
    void Heavy() override { Play(engine::HapticPattern::Heavy); }
    void Selection() override { Play(engine::HapticPattern::Selection); }
    void Success() override { Play(engine::HapticPattern::Success); }
    void Warning() override { Play(engine::HapticPattern::Warning); }
    void Failure() override { Play(engine::HapticPattern::Failure); }

    static void Describe(engine::TypeBuilder<ServiceVibration>& t);

protected:
    // Attaches (and never detaches: a later instance replaces it), then binds the switch.
    void OnCreate() override;

private:
    // Switched on and not within MinInterval of the last haptic; claims the next slot.
    bool Ready();
    void Play(engine::HapticPattern pattern);

    ObservableData<bool> _isActive{false};
    // Earliest real time of the next haptic [seconds since start].
    double _ready = 0.0;
};

} // namespace game
