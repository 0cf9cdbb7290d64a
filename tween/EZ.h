#pragma once

#include <cstddef>
#include <cstdint>

#include "tween/EZCurve.h"
#include "tween/EZStep.h"

namespace game {

// A tween: a queue of timed steps run one after another in unscaled real time (a time scale of 0
// does not stop it). Each running tween is ticked once per frame at the post-late-update point,
// before the GUI pass. Steps are timed back to back from the moment the tween started, so a chain
// does not drift with frame times, and the overshoot of a finished step carries into the next.
//
// EZ is a shared handle, like a reference: copies name the same tween, and a running tween stays
// alive (and keeps running) while it has steps, whether or not anyone still holds it. So owners
// clear their tweens when they are disabled or reused. Don't capture a tween in its own steps'
// callbacks; use EZData::Queue.
//
// A callback that throws (a dead engine::Ref included) stops its own tween silently: the
// remaining steps are dropped and other tweens are unaffected. Main thread only.
//
// Every operation but Spawn, Clear, Forward and Unloop appends steps and returns the same tween:
//     EZ::Spawn().Delay(1).Tween(1, move).Call(done);
// Appending to an idle tween starts it, timed from the current frame's unscaled time; its first
// tick comes at the next post-late-update point (the same frame, unless appended during or after
// the tween pass). Appending needs a World.
class EZ {
public:
    // The length of a step given without one.
    static constexpr float DefaultDuration = 0.3f;

    // No tween (use Spawn). Clear, Forward and Unloop on it do nothing; appending throws.
    EZ() noexcept = default;
    EZ(const EZ& other) noexcept;
    EZ(EZ&& other) noexcept;
    EZ& operator=(const EZ& other) noexcept;
    EZ& operator=(EZ&& other) noexcept;
    ~EZ();

    // A new, empty, idle tween.
    static EZ Spawn();

    // A step of `duration` seconds [Limits: >= 0; less counts as 0]: `action` gets Linear in
    // [0, 1) at most once per frame while it runs, then exactly once Linear = 1, Time = duration.
    EZ& Tween(float duration, EZAction action);
    EZ& Tween(EZAction action) { return Tween(DefaultDuration, std::move(action)); }
    // `action` once, with Linear = 1 and Time = 0, when the step is reached.
    EZ& Call(EZAction action) { return Tween(0.0f, std::move(action)); }
    // A pure wait.
    EZ& Delay(float duration) { return Tween(duration, nullptr); }
    // Lasts until `condition` answers true (asked once per frame, from the frame the step is
    // reached); the next step begins in the following frame, timed from that frame.
    EZ& Wait(EZCondition condition);
    // From the moment this marker is reached, every finished step (the marker too) goes back to
    // the tail, so the marker and the steps after it repeat until Clear; earlier steps run once.
    // A sequence of zero-length steps only is still ticked once per frame, never endlessly.
    EZ& Loop();
    // Stops repeating: the steps still queued run once more and the tween ends. Loop markers still
    // queued no longer set the flag.
    void Unloop();
    // Empties the queue and stops, calling nothing.
    void Clear();
    // Finishes at once: every queued step's callback (Wait steps and loop markers have none) is
    // called once with Linear = 1 and Time = its duration, in order; then Clear.
    void Forward();

    explicit operator bool() const noexcept { return _state != nullptr; }
    // Has queued steps and is being ticked.
    bool IsRunning() const noexcept;
    // Queued steps, the running one included.
    size_t StepCount() const noexcept;
    bool IsLooped() const noexcept;

    friend bool operator==(const EZ& a, const EZ& b) noexcept { return a._state == b._state; }

private:
    struct State;
    friend class EZRunner;
    explicit EZ(State* state) noexcept;
    EZ& Append(EZStep* step);
    State& Require() const;

    State* _state = nullptr;
};

// What a step's callback receives (by value).
struct EZData {
    // The tween running the step (so the callback can, for example, clear it).
    EZ Queue;
    // The step's progress: elapsed / duration while running, exactly 1 at the final call.
    float Linear = 0.0f;
    // Seconds elapsed in the step (the duration itself at the final call).
    float Time = 0.0f;

    // The curves of EZCurve applied to Linear.
    float Bounce() const { return EZCurve::Bounce(Linear); }
    float QuadIn() const { return EZCurve::QuadIn(Linear); }
    float QuadOut() const { return EZCurve::QuadOut(Linear); }
    float QuadInOut() const { return EZCurve::QuadInOut(Linear); }
    float QuadOutIn() const { return EZCurve::QuadOutIn(Linear); }
    float QuintIn() const { return EZCurve::QuintIn(Linear); }
    float QuintOut() const { return EZCurve::QuintOut(Linear); }
    float QuintInOut() const { return EZCurve::QuintInOut(Linear); }
    float QuintOutIn() const { return EZCurve::QuintOutIn(Linear); }
    float BackIn() const { return EZCurve::BackIn(Linear); }
    float BackOut() const { return EZCurve::BackOut(Linear); }
    float BackInOut() const { return EZCurve::BackInOut(Linear); }
    float BackOutIn() const { return EZCurve::BackOutIn(Linear); }
};

} // namespace game
