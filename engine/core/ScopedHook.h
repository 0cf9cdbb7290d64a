#pragma once

#include "engine/core/World.h"

namespace engine {

// Owns one frame entry: removes it when it goes. For owners that go before their World (systems,
// components).
class ScopedHook {
public:
    ScopedHook() = default;
    ScopedHook(World& world, HookId id) : _world(&world), _id(id) {}
    ScopedHook(ScopedHook&& other) noexcept : _world(other._world), _id(other._id) { other._world = nullptr; }
    ScopedHook& operator=(ScopedHook&& other) noexcept {
        if (this != &other) {
            Reset();
            _world = other._world;
            _id = other._id;
            other._world = nullptr;
        }
        return *this;
    }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;
    ~ScopedHook() { Reset(); }

    HookId Id() const { return _world ? _id : HookId{}; }
    // Removes the entry now (idempotent).
    void Reset() {
        if (_world) _world->RemoveHook(_id);
        _world = nullptr;
    }

private:
    World* _world = nullptr;
    HookId _id;
};

} // namespace engine
