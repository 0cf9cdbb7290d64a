#include "engine/platform/PublisherSdk.h"

#include <algorithm>
#include <fstream>
#include <memory>

#include "engine/core/World.h"

namespace engine {

PublisherSdk& PublisherSdk::Get() {
    static PublisherSdk sdk;
    return sdk;
}

void PublisherSdk::Start() {
    if (_initialized) return;
    World& world = World::Current();
    auto id = std::make_shared<HookId>();
    *id = world.AddHook(Phase::EndOfFrame, "PublisherSdkInit", [this, id, &world] {
        world.RemoveHook(*id);
        CompleteInitialization();
    });
}

void PublisherSdk::CompleteInitialization() {
    if (_initialized) return;
    _initialized = true;
    auto callbacks = _onInitialized; // a callback may unsubscribe itself
    for (const auto& cb : callbacks) cb();
}

void PublisherSdk::SubscribeInitialized(Action callback) { _onInitialized.push_back(callback); }

void PublisherSdk::UnsubscribeInitialized(Action callback) {
    auto it = std::find(_onInitialized.begin(), _onInitialized.end(), callback);
    if (it != _onInitialized.end()) _onInitialized.erase(it);
}

void PublisherSdk::SubscribeInitialized(Action callback, Subscription& into) {
    into.Reset();
    SubscribeInitialized(callback);
    into.Attach<&PublisherSdk::UnsubscribeInitialized>(*this, _initializedAnchor, callback);
}

void PublisherSdk::RecordDesignEvent(std::string name, float value) {
    if (!_logPath.empty()) {
        std::ofstream log(_logPath, std::ios::app);
        log << name << '\t' << value << '\n';
    }
    _events.push_back({std::move(name), value});
}

void PublisherSdk::Reset() {
    _initialized = false;
    _initializedAnchor.DetachAll();
    _onInitialized.clear();
    _events.clear();
    _logPath.clear();
}

} // namespace engine
