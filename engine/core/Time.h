#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace engine {

// Where real time comes from. The World asks it once per frame to advance.
class IClock {
public:
    virtual ~IClock() = default;
    // Seconds since the clock started.
    virtual double Now() const = 0;
    // Called at the start of every frame.
    virtual void BeginFrame() {}
};

// Steady wall-clock time, for play.
class RealClock final : public IClock {
public:
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    }

private:
    std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
};

// Time that advances a fixed step per frame, for tests, headless runs and benchmarks.
class VirtualClock final : public IClock {
public:
    explicit VirtualClock(double step = 1.0 / 60.0) : _step(step) {}
    double Now() const override { return _now; }
    void BeginFrame() override { _now += _step; }
    double Step() const { return _step; }
    void SetStep(double step) { _step = step; }
    // Moves time on without a frame (a stall, a long frame).
    void Advance(double seconds) { _now += seconds; }

private:
    double _step;
    double _now = 0.0;
};

// Frame timing as the game reads it. Owned by the World; Time::Get() is the current World's.
class Time {
public:
    explicit Time(std::unique_ptr<IClock> clock) : _clock(std::move(clock)) {}
    static Time& Get();

    // Unscaled real seconds since start, read from the clock now (less the time spent paused).
    double RealtimeSinceStartup() const { return (_paused ? _pausedAt : _clock->Now()) - _pausedTotal; }
    // Scaled seconds since start, at the beginning of this frame.
    double ScaledTime() const { return _scaledTime; }
    // Unscaled seconds since start, at the beginning of this frame.
    double UnscaledTime() const { return _unscaledTime; }
    // Scaled step of this frame (the fixed step inside a fixed update).
    float DeltaTime() const { return _inFixedStep ? _fixedDeltaTime : _deltaTime; }
    float UnscaledDeltaTime() const { return _unscaledDeltaTime; }
    float TimeScale() const { return _timeScale; }
    void SetTimeScale(float scale) { _timeScale = scale < 0 ? 0 : scale; }
    float FixedDeltaTime() const { return _fixedDeltaTime; }
    // Frames started since the World was made (1 during the first frame).
    uint64_t FrameCount() const { return _frameCount; }
    // Upper bound of a frame's scaled step, so a stall does not launch the game ahead.
    float MaximumDeltaTime() const { return _maximumDeltaTime; }
    IClock& Clock() const { return *_clock; }
    // Stops game time, real and scaled (the application went to the background); frames stepped
    // meanwhile see no time pass. Resume takes it up where it stopped, without a jump. Both do
    // nothing when already so.
    void Pause();
    void Resume();
    bool Paused() const { return _paused; }

private:
    friend class World;
    void BeginFrame();

    std::unique_ptr<IClock> _clock;
    double _lastFrameReal = 0.0;
    // Clock seconds spent paused, and the clock when the current pause began.
    double _pausedTotal = 0.0;
    double _pausedAt = 0.0;
    bool _paused = false;
    double _scaledTime = 0.0;
    double _unscaledTime = 0.0;
    float _deltaTime = 0.0f;
    float _unscaledDeltaTime = 0.0f;
    float _timeScale = 1.0f;
    float _fixedDeltaTime = 0.02f;
    float _maximumDeltaTime = 1.0f / 3.0f;
    bool _inFixedStep = false;
    uint64_t _frameCount = 0;
};

} // namespace engine
