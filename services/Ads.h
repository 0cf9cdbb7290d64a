#pragma once

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"
#include "reactive/AViewModel.h"
#include "reactive/ModelBehaviour.h"

namespace game {

// Interstitial pacing: timers only; nothing here shows an advertisement.
class IInterstitial {
public:
    virtual ~IInterstitial() = default;
    // The player has just done something.
    virtual void ResetIdle() = 0;
    // An advertisement has just been shown.
    virtual void UpdateLastAd() = 0;
};

class ServiceInterstitial : public engine::Component, public IInterstitial {
public:
    int firstTimeout = 90;
    int activeTimeout = 60;
    int idleTimeout = 90;
    int damageTimeout = 5;
    int startQuest = 14;

    void ResetIdle() override { _timerIdle = 0.0f; }
    void UpdateLastAd() override;
    float TimerActive() const { return _timerActive; }
    float TimerIdle() const { return _timerIdle; }
    float TimerDamage() const { return _timerDamage; }

    static void Describe(engine::TypeBuilder<ServiceInterstitial>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Tick();
    float _timerActive = 0.0f;
    float _timerIdle = 0.0f;
    float _timerDamage = 0.0f;
    engine::Subscription _tick;
};

class IRewarded {
public:
    virtual ~IRewarded() = default;
    // A rewarded advertisement can be shown.
    virtual ObservableData<bool>& Ready() = 0;
    // Shows one; calls `onReward` once if the reward is earned.
    virtual void Show(engine::Action onReward) = 0;
};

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

class IBanner {
public:
    virtual ~IBanner() = default;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

class ServiceBanner : public engine::Component, public IBanner {
public:
    bool Enabled() const override { return _enabled; }
    void SetEnabled(bool enabled) override { _enabled = enabled; }
    static void Describe(engine::TypeBuilder<ServiceBanner>&) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    bool _enabled = false;
};

// Shows its own object exactly while a rewarded advertisement is ready.
class VMRewardedReady : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<VMRewardedReady>&) {}

protected:
    void OnCreate() override;

private:
    void OnReady(const bool& ready) { GetObject().SetActive(ready); }
    engine::Subscription _ready;
};

} // namespace game
