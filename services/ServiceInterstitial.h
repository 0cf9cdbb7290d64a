/*
 * Holds the pacing settings in whole seconds and the float countdowns read through the getters.
 * The settings are copied into a timer only at certain events, so changing one does not alter a
 * countdown already running.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"
#include "player/IInterstitial.h"

namespace game {

// Interstitial pacing: timers only; nothing here shows an advertisement.
class ServiceInterstitial : public engine::Component, public IInterstitial {
public:
    // Loaded into the active timer once, at creation; after an advertisement activeTimeout takes
    // its place.
    int firstTimeout = 90;
    int activeTimeout = 60;
    int idleTimeout = 90;
    int damageTimeout = 5;
    int startQuest = 14;

    void ResetIdle() override { _timerIdle = 0.0f; }
    void UpdateLastAd() override;
    // Seconds left, negative once the countdown has passed zero.
    float TimerActive() const { return _timerActive; }
    float TimerIdle() const { return _timerIdle; }
    float TimerDamage() const { return _timerDamage; }

    static void Describe(engine::TypeBuilder<ServiceInterstitial>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Tick();
    engine::Subscription _tick;
    float _timerActive = 0.0f;
    float _timerIdle = 0.0f;
    float _timerDamage = 0.0f;
};

} // namespace game
