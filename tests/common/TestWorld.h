#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/World.h"

namespace engine::testing {

// A headless World on a virtual clock (1/60 s per frame) with the process-wide registries
// reset before and after, so each test starts clean.
class TestWorld : public ::testing::Test {
protected:
    TestWorld();
    ~TestWorld() override;

    World& world() { return *_world; }
    VirtualClock& clock() { return *_clock; }
    void StepFrames(int n);
    // Steps whole frames until at least `seconds` of virtual time have passed.
    void StepSeconds(double seconds);
    Object& Make(const char* name, Object* parent = nullptr) { return _world->CreateObject(name, parent); }
    // Ends the World early, for a test whose World must go before something it holds (a
    // window its renderer draws into). world() is gone afterwards.
    void EndWorld() { _world.reset(); }

private:
    VirtualClock* _clock;
    std::unique_ptr<World> _world;
};

// Resets the process-wide game registries (service slots, filters, frame-loop lists, pools).
void ResetGlobals();

} // namespace engine::testing
