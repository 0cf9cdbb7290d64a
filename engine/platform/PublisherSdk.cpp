/*
 * Raises a one-time initialised event and records design events in memory and, if a path is set,
 * in a size-limited log. Start defers completion to an end-of-frame hook, while
 * CompleteInitialization can also be called directly; whichever comes first raises the event.
 * Subscribers arriving later are not called for it, so they need to check IsInitialized.
 */
#include "engine/platform/PublisherSdk.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/World.h"

namespace engine {

PublisherSdk& PublisherSdk::Get() {
    static PublisherSdk sdk;
    return sdk;
}

void PublisherSdk::Start() {
    if (_initialized) return;
    World& world = World::Current();
    // The id is known only after AddHook returns, yet the hook needs it to remove itself; both
    // share this one.
    auto id = std::make_shared<HookId>();
    *id = world.AddHook(Phase::EndOfFrame, "PublisherSdkInit", [this, id, &world] {
        world.RemoveHook(*id);
        CompleteInitialization();
    });
}

void PublisherSdk::CompleteInitialization() {
    if (_initialized) return;
    // Set before the callbacks run, so they see IsInitialized() as true and a nested call returns
    // at once.
    _initialized = true;
    auto callbacks = _onInitialized; // a callback may unsubscribe itself
    for (const auto& cb : callbacks) cb();
}

void PublisherSdk::SubscribeInitialized(Action callback) { _onInitialized.push_back(callback); }

void PublisherSdk::UnsubscribeInitialized(Action callback) {
    // Removes one matching entry, so a callback subscribed twice needs two calls.
    auto it = std::find(_onInitialized.begin(), _onInitialized.end(), callback);
    if (it != _onInitialized.end()) _onInitialized.erase(it);
}

void PublisherSdk::SubscribeInitialized(Action callback, Subscription& into) {
    into.Reset();
    SubscribeInitialized(callback);
    into.Attach<&PublisherSdk::UnsubscribeInitialized>(*this, _initializedAnchor, callback);
}

void PublisherSdk::SetLogPath(std::string path) {
    _logPath = std::move(path);
    std::error_code error;
    const uintmax_t size = _logPath.empty() ? 0 : std::filesystem::file_size(_logPath, error);
    // A file that is missing or cannot be measured counts as empty; an existing log's size counts
    // towards the limit.
    _logSize = error ? 0 : size;
}

void PublisherSdk::RecordDesignEvent(std::string name, float value) {
    if (!_logPath.empty()) {
        std::ostringstream line;
        line << name << '\t' << value << '\n';
        const std::string text = line.str();
        // Whole lines only: the line that would cross the limit starts the new log.
        if (_logSize > 0 && _logSize + text.size() > _logLimit) {
            // With a limit of 100 and 90 bytes logged, a 20-byte line moves the old log aside and
            // begins a new one. A line longer than the limit is still written whole when the log
            // is empty.
            std::error_code error;
            std::filesystem::rename(_logPath, _logPath + ".1", error);
            if (error) std::filesystem::remove(_logPath, error); // still bounded, if less kept
            _logSize = 0;
        }
        std::ofstream log(_logPath, std::ios::app);
        log << text;
        if (log) _logSize += text.size();
    }
    _events.push_back({std::move(name), value});
    ++_eventCount;
    // Only the list is trimmed: after 300 events it holds 256 while the count says 300.
    if (_events.size() > kKeptEvents) _events.pop_front();
}

void PublisherSdk::Reset() {
    _initialized = false;
    _initializedAnchor.DetachAll();
    _onInitialized.clear();
    _events.clear();
    _eventCount = 0;
    // Forgets the path only; the log file stays on disk.
    _logPath.clear();
    _logSize = 0;
    _logLimit = kLogLimit;
}

} // namespace engine
