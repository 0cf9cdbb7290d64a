/*
 * Runs the three callback passes and the timing around them. Hooks ties the World's frame phases
 * to the static lists, which belong to no World, so entries outlast the World they were added
 * under. Subscribing and unsubscribing may happen from inside a running pass, and RunPass and
 * Unsubscribe share the running and dirty flags to keep its indices valid.
 */
#include "foundation/LoopUtil.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/ScopedHook.h"
#include "engine/core/World.h"

namespace game {

LoopUtil::List LoopUtil::_lists[3];
float LoopUtil::_frameStart = 0.0f;
float LoopUtil::_fps = 0.0f;
float LoopUtil::_delta = 0.0f;

struct LoopUtil::Hooks {
    explicit Hooks(engine::World& world) {
        using engine::HookPlace;
        using engine::Phase;
        frameStart = {world,
                      world.AddHook(Phase::Initialization, "LoopUtil.FrameStart", [] { FrameStart(); })};
        passes[0] = {world,
                     world.AddHook(
                         Phase::Update, "LoopUtil.PreUpdate", [] { RunPass(_lists[0]); }, HookPlace::Start)};
        passes[1] = {world, world.AddHook(
                                Phase::PreLateUpdate, "LoopUtil.PostUpdate", [] { RunPass(_lists[1]); },
                                HookPlace::Start)};
        passes[2] = {world, world.AddHook(
                                Phase::PostLateUpdate, "LoopUtil.PostLateUpdate", [] { RunPass(_lists[2]); },
                                HookPlace::Start)};
    }
    engine::ScopedHook frameStart;
    engine::ScopedHook passes[3];
};

float LoopUtil::Now() { return static_cast<float>(engine::Time::Get().RealtimeSinceStartup()); }

float LoopUtil::FrameTime() { return Now() - _frameStart; }

void LoopUtil::Install() {
    // Without a current World this does nothing; the entry still joins its list and runs once a
    // later Install finds a World.
    if (engine::World* world = engine::World::CurrentOrNull()) world->System<Hooks>();
}

void LoopUtil::ResetForTests() {
    for (auto& l : _lists) {
        // Detached before the list is replaced, so older subscriptions do not later remove entries
        // from the fresh list.
        l.anchor.DetachAll();
        l = List{};
    }
    _frameStart = _fps = _delta = 0.0f;
}

void LoopUtil::Subscribe(List& list, Callback cb) {
    Install();
    list.entries.push_back(cb);
}

void LoopUtil::Unsubscribe(List& list, Callback cb) {
    auto it = std::find(list.entries.begin(), list.entries.end(), cb);
    if (it == list.entries.end()) return;
    if (list.running) {
        // Keep indices stable while the pass walks the list.
        *it = Callback{};
        list.dirty = true;
    } else {
        list.entries.erase(it);
    }
}

void LoopUtil::Subscribe(List& list, Callback cb, engine::Subscription& into) {
    into.Reset();
    Subscribe(list, cb);
    into.Attach<&LoopUtil::Unsubscribe>(list, list.anchor, cb);
}

void LoopUtil::FrameStart() {
    const float now = Now();
    const float dt = now - _frameStart;
    // Moves a tenth of the way to the newest rate: at 60, a 0.05 s frame (20 per second) gives 56.
    // The check avoids dividing by zero when the clock has not advanced.
    if (dt > 0.0f) _fps += (1.0f / dt - _fps) * 0.1f;
    _frameStart = now;
}

void LoopUtil::RunPass(List& list) {
    const float now = Now();
    // Each list keeps its own lastPass; 0.02 s elapsed at time scale 0.5 gives 0.01.
    _delta = engine::Time::Get().TimeScale() * (now - list.lastPass);
    list.lastPass = now;
    list.running = true;
    // Callbacks added during the pass land beyond this count and first run in the next one.
    const int count = static_cast<int>(list.entries.size());
    try {
        for (int i = count - 1; i >= 0; --i) {
            // A callback may empty the list through ResetForTests, leaving i past the end.
            if (i >= static_cast<int>(list.entries.size())) continue;
            // Copied out, since a callback that subscribes can reallocate the vector.
            const Callback cb = list.entries[size_t(i)];
            if (cb) cb();
        }
    } catch (const std::exception& e) {
        // The rest of this pass is skipped for this frame.
        engine::LogError(std::string("frame pass failed: ") + e.what());
    }
    // Reached after a caught exception too, so later removals erase directly again and holes are
    // still compacted.
    list.running = false;
    if (list.dirty) {
        std::erase_if(list.entries, [](const Callback& c) { return !c; });
        list.dirty = false;
    }
}

} // namespace game
