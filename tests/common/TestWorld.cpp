/*
 * Gives each test a World stepped on virtual time, and clears process-wide state before and after
 * it.
 */
#include "tests/common/TestWorld.h"

#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/platform/PublisherSdk.h"
#include "engine/platform/Screen.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"

namespace engine::testing {

void ResetGlobals() {
    game::Locator::ResetAllForTests();
    game::LoopUtil::ResetForTests();
    PublisherSdk::Get().Reset();
    Resources::Clear();
    Input::ResetForTests();
    Screen::ResetForTests();
}

TestWorld::TestWorld() {
    ResetGlobals();
    auto clock = std::make_unique<VirtualClock>(1.0 / 60.0);
    _clock = clock.get();
    _world = std::make_unique<World>(std::move(clock));
}

TestWorld::~TestWorld() {
    // The World ends first; otherwise its member destructor would run after ResetGlobals, and its
    // teardown could touch registries already reset.
    _world.reset();
    ResetGlobals();
}

void TestWorld::StepFrames(int n) {
    for (int i = 0; i < n; ++i)
        _world->Step();
}

void TestWorld::StepSeconds(double seconds) {
    // The small slack absorbs rounding: 0.5 s is 30 steps, even if their sum lands just under 0.5.
    const double end = _clock->Now() + seconds - 1e-9;
    while (_clock->Now() < end)
        _world->Step();
}

} // namespace engine::testing
