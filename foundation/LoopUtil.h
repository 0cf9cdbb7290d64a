#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Subscription.h"

namespace game {

// The game's own frame loop: three passes of parameterless callbacks, called from fixed points
// of the engine's frame, newest subscriber first:
//   PreUpdate       start of Update, before the ordinary per-frame callbacks
//   PostUpdate      start of PreLateUpdate, after them and before navigation agents and late callbacks
//   PostLateUpdate  start of PostLateUpdate, after the late callbacks, before tweens and rendering
// plus a frame-start hook (Initialization) that smooths the frame rate. A pass allocates nothing.
class LoopUtil {
public:
    using Callback = engine::Action;

    // Appends (duplicates allowed: a callback subscribed twice runs twice per pass).
    static void SubscribePreUpdate(Callback cb) { Subscribe(_lists[0], cb); }
    static void SubscribePostUpdate(Callback cb) { Subscribe(_lists[1], cb); }
    static void SubscribePostLateUpdate(Callback cb) { Subscribe(_lists[2], cb); }
    // Removes the earliest equal entry; nothing if absent.
    static void UnsubscribePreUpdate(Callback cb) { Unsubscribe(_lists[0], cb); }
    static void UnsubscribePostUpdate(Callback cb) { Unsubscribe(_lists[1], cb); }
    static void UnsubscribePostLateUpdate(Callback cb) { Unsubscribe(_lists[2], cb); }
    // Subscribe, keeping the subscription in `into`, which unsubscribes when it goes (and lets go
    // of what it held first).
    static void SubscribePreUpdate(Callback cb, engine::Subscription& into) {
        Subscribe(_lists[0], cb, into);
    }
    static void SubscribePostUpdate(Callback cb, engine::Subscription& into) {
        Subscribe(_lists[1], cb, into);
    }
    static void SubscribePostLateUpdate(Callback cb, engine::Subscription& into) {
        Subscribe(_lists[2], cb, into);
    }

    // Smoothed frames per second.
    static float Fps() { return _fps; }
    static void SetFps(float fps) { _fps = fps; }
    // Scaled seconds since the same pass ran in the previous frame (of the pass that ran last).
    static float Delta() { return _delta; }
    static void SetDelta(float delta) { _delta = delta; }
    // Real seconds since the current frame's first hook ran.
    static float FrameTime();

    // Gives the current World the hooks if it has none yet. Subscribing
    // does this too; bootstrap calls it so the measurements run from the first frame.
    static void Install();
    static size_t SubscriberCount(int pass) { return _lists[pass].entries.size(); }
    // Empties the lists and the measurements (tests); subscriptions made on them become empty.
    static void ResetForTests();

private:
    // The hooks of one World (a World system).
    struct Hooks;
    struct List {
        std::vector<Callback> entries;
        bool running = false;
        bool dirty = false; // removals during a pass leave holes, compacted after it
        float lastPass = 0.0f;
        engine::SubscriptionAnchor anchor;
    };

    static void Subscribe(List& list, Callback cb);
    static void Unsubscribe(List& list, Callback cb);
    static void Subscribe(List& list, Callback cb, engine::Subscription& into);
    static void FrameStart();
    static void RunPass(List& list);
    static float Now();

    static List _lists[3];
    static float _frameStart;
    static float _fps;
    static float _delta;
};

} // namespace game
