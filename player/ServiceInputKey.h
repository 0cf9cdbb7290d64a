/*
 * Keeps the key listeners in an ordered map that Register writes, Release erases from and Tick
 * scans from the start.
 */
#pragma once

#include <map>

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"
#include "engine/input/KeyCode.h"
#include "player/IKeyInput.h"

namespace game {

// The key-down listeners, one per key; checked in PreUpdate.
class ServiceInputKey : public engine::Component, public IKeyInput {
public:
    std::map<engine::KeyCode, engine::Action> Listeners;

    // Replaces an earlier listener without an error; while the new one is in place, a Release with
    // the old one changes nothing.
    void Register(engine::KeyCode key, engine::Action listener) override { Listeners[key] = listener; }
    void Release(engine::KeyCode key, engine::Action listener) override;

    static void Describe(engine::TypeBuilder<ServiceInputKey>&) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Tick();
    engine::Subscription _tick;
};

} // namespace game
