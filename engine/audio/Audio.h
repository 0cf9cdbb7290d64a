#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Enum.h"

namespace engine {

template <class T>
class TypeBuilder;

// The shape of one oscillator's wave.
enum class Waveform { Sine, Square, Triangle, Saw, Noise };

// One tone of a synthesised sound: a pitch glide under a short attack and a decay to silence.
struct SynthTone {
    Waveform wave = Waveform::Sine;
    // Pitch at the tone's start and end, gliding exponentially [Hz; Limits: > 0].
    float startHz = 440.0f;
    float endHz = 440.0f;
    // When the tone begins, from the sound's start [seconds].
    float delay = 0.0f;
    // How long it sounds [seconds].
    float duration = 0.1f;
    // Rise time of the envelope [seconds]; the rest of the tone decays to 0.
    float attack = 0.005f;
    // Peak loudness [0..1].
    float volume = 0.5f;

    static void Describe(TypeBuilder<SynthTone>& t);
};

// A short sound as mono floating-point samples at Audio::SampleRate.
struct SoundClip {
    std::string name;
    std::vector<float> samples;
    double Duration() const;
};

// Renders the tones, mixed and clipped to [-1, 1]. The same tones give the same samples (the
// noise is seeded by the tone's place in the list).
SoundClip Synthesize(std::string name, std::span<const SynthTone> tones);

// Sound output through SDL's audio: a device opened by the window's runner (never headless, never
// in tests) and a small mixer of voices fed from SDL's audio thread. Without a device Play only
// records what would be heard, so tests and headless runs read Played(). Main thread only, except
// the device callback, which takes the device lock.
class Audio {
public:
    static constexpr int SampleRate = 44100;
    // Sounds heard at once; a further Play replaces the oldest voice.
    static constexpr int Voices = 12;

    // Opens the default output device (and SDL's audio subsystem). False, with one log line,
    // where there is none; the game then runs silent.
    static bool OpenDevice();
    static void CloseDevice();
    static bool DeviceOpen();
    // How many times a device was opened since start (or the last reset).
    static int DeviceOpenCount();

    // Starts `clip` at `volume` [0..1]; the clip is kept alive while it plays.
    static void Play(std::shared_ptr<const SoundClip> clip, float volume = 1.0f);
    // How many of the latest plays Played() keeps at least.
    static constexpr size_t PlayedKept = 512;
    // Names of the clips played, oldest first (the latest PlayedKept / 2 or more).
    static const std::vector<std::string>& Played();
    // Mixes the next `out.size()` samples of the voices into `out` (overwriting it), as the
    // device callback does; voices that end are freed. Without a device, tests call it.
    static void Mix(std::span<float> out);
    static int ActiveVoices();
    // Forgets the record and the voices and closes the device (tests).
    static void ResetForTests();
};

} // namespace engine

GS_ENUM_TRAITS(engine::Waveform, Sine, Square, Triangle, Saw, Noise);
