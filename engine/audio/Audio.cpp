/*
 * Renders lists of tones into sample clips and plays clips through a fixed set of voices held in
 * one shared state. Play puts a clip into a voice; MixInto, run by SDL's callback or by Mix, sums
 * the voices and moves them forward. Play, Mix and ActiveVoices hold the device lock while they
 * touch the voices, and ResetForTests closes the device first. The played names need no lock
 * because the callback does not read them. Without a device, voices advance only when Mix is
 * called.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"

namespace engine {

void SynthTone::Describe(TypeBuilder<SynthTone>& t) {
    // Synthesize raises both pitches to 1 Hz itself, so it does not depend on these limits being
    // applied.
    t.Field("wave", &SynthTone::wave)
        .Field("startHz", &SynthTone::startHz)
        .AtLeast(1)
        .Field("endHz", &SynthTone::endHz)
        .AtLeast(1)
        .Field("delay", &SynthTone::delay)
        .AtLeast(0)
        .Field("duration", &SynthTone::duration)
        .AtLeast(0)
        .Field("attack", &SynthTone::attack)
        .AtLeast(0)
        .Field("volume", &SynthTone::volume)
        .Between(0, 1);
}

double SoundClip::Duration() const {
    return double(samples.size()) / double(Audio::SampleRate);
}

namespace {

constexpr double kTwoPi = 6.283185307179586;

float Wave(Waveform wave, double phase, uint32_t& noise) {
    // Only the fraction of the phase counts, so callers may let it grow without wrapping it.
    const double f = phase - std::floor(phase); // [0, 1)
    switch (wave) {
    case Waveform::Sine:
        return float(std::sin(kTwoPi * f));
    case Waveform::Square:
        return f < 0.5 ? 0.7f : -0.7f;
    case Waveform::Triangle:
        // Rises from -1 at f = 0 to 1 at f = 0.5, then falls back: f = 0.75 gives 0.
        return float(f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f);
    case Waveform::Saw:
        return float(2.0 * f - 1.0) * 0.7f;
    case Waveform::Noise:
        // The caller keeps the generator's state, so equal seeds repeat the same noise. The top 24
        // bits fit a float exactly and map to [-1, 1).
        noise = noise * 1664525u + 1013904223u;
        return float(noise >> 8) / float(1u << 24) * 2.0f - 1.0f;
    }
    return 0.0f;
}

} // namespace

SoundClip Synthesize(std::string name, std::span<const SynthTone> tones) {
    SoundClip clip;
    clip.name = std::move(name);
    double end = 0.0;
    // The clip ends with its latest tone: delay 0.25 and duration 0.5 give 0.75 s, or 33075
    // samples. No tones give an empty clip.
    for (const SynthTone& t : tones)
        end = std::max(end, double(t.delay) + double(t.duration));
    clip.samples.assign(size_t(std::ceil(end * Audio::SampleRate)), 0.0f);
    uint32_t index = 0;
    for (const SynthTone& t : tones) {
        uint32_t noise = 0x9E3779B9u * (++index);
        const size_t first = size_t(double(t.delay) * Audio::SampleRate);
        const size_t count = size_t(double(t.duration) * Audio::SampleRate);
        const double startHz = std::max(1.0, double(t.startHz));
        // Raised to the tone's progress p, this ratio glides the pitch by equal factors in equal
        // times: 440 to 880 Hz passes about 622 Hz halfway.
        const double ratio = std::max(1.0, double(t.endHz)) / startHz;
        const double attack = std::max(1e-4, double(t.attack));
        const double length = std::max(1e-4, double(t.duration));
        double phase = 0.0;
        for (size_t i = 0; i < count && first + i < clip.samples.size(); ++i) {
            const double time = double(i) / Audio::SampleRate;
            const double p = time / length;
            // Adding up the phase step by step keeps the wave continuous while the frequency
            // changes.
            phase += startHz * std::pow(ratio, p) / Audio::SampleRate;
            // A quick rise, then a fall that is steep at first and soft at the end.
            const double env = time < attack
                                   ? time / attack
                                   : std::pow(1.0 - (time - attack) / std::max(1e-4, length - attack), 2.0);
            // With duration 0.1 and attack 0.005, time 0.0525 is halfway through the decay, so env
            // is 0.25.
            clip.samples[first + i] += Wave(t.wave, phase, noise) * float(env) * t.volume;
        }
    }
    // Overlapping tones add up and may leave the range; two samples of 0.8 make 1.6, cut to 1.
    for (float& s : clip.samples)
        s = std::clamp(s, -1.0f, 1.0f);
    return clip;
}

namespace {

struct Voice {
    std::shared_ptr<const SoundClip> clip;
    size_t position = 0;
    float volume = 1.0f;
    uint64_t started = 0;
    // False for an empty clip as well, and true only while samples remain, which MixInto relies on
    // when it subtracts position from the size.
    bool Playing() const { return clip && position < clip->samples.size(); }
};

struct State {
    SDL_AudioDeviceID device = 0;
    bool initialisedAudio = false;
    int opens = 0;
    std::array<Voice, Audio::Voices> voices;
    uint64_t serial = 0;
    std::vector<std::string> played;
};

State& S() {
    static State s;
    return s;
}

// The caller must hold the device lock if a device is open; SDL already holds it around the
// callback.
void MixInto(float* out, int count) {
    std::fill(out, out + count, 0.0f);
    for (Voice& v : S().voices) {
        if (!v.Playing()) continue;
        const std::vector<float>& samples = v.clip->samples;
        // A voice with 200 samples left in a 512-sample request adds 200 and then counts as
        // finished. It keeps its clip until Play reuses the slot, so no clip is released here.
        const size_t n = std::min(size_t(count), samples.size() - v.position);
        for (size_t i = 0; i < n; ++i)
            out[i] += samples[v.position + i] * v.volume;
        v.position += n;
    }
    for (int i = 0; i < count; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Callback(void*, Uint8* stream, int bytes) {
    MixInto(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)));
}

struct DeviceLock {
    explicit DeviceLock(SDL_AudioDeviceID d) : device(d) {
        if (device) SDL_LockAudioDevice(device);
    }
    ~DeviceLock() {
        if (device) SDL_UnlockAudioDevice(device);
    }
    SDL_AudioDeviceID device;
};

} // namespace

bool Audio::OpenDevice() {
    State& s = S();
    if (s.device) return true;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            LogInfo(std::string("no sound: ") + SDL_GetError());
            return false;
        }
        // Remembers that the subsystem was started here, so that closing does not shut down audio
        // started elsewhere.
        s.initialisedAudio = true;
    }
    SDL_AudioSpec want{};
    want.freq = SampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &Callback;
    SDL_AudioSpec have{};
    // Allowing no changes (the last 0) makes SDL convert to the wanted format, so the callback can
    // count on mono floats at SampleRate.
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!s.device) {
        LogInfo(std::string("no sound: ") + SDL_GetError());
        if (s.initialisedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.initialisedAudio = false;
        return false;
    }
    ++s.opens;
    // SDL opens devices paused; the callback starts running from here.
    SDL_PauseAudioDevice(s.device, 0);
    return true;
}

void Audio::CloseDevice() {
    State& s = S();
    if (s.device) SDL_CloseAudioDevice(s.device);
    s.device = 0;
    if (s.initialisedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.initialisedAudio = false;
}

bool Audio::DeviceOpen() {
    return S().device != 0;
}

int Audio::DeviceOpenCount() {
    return S().opens;
}

void Audio::Play(std::shared_ptr<const SoundClip> clip, float volume) {
    if (!clip) return;
    State& s = S();
    // A bounded record: a long run plays sounds for hours.
    if (s.played.size() >= Audio::PlayedKept)
        s.played.erase(s.played.begin(), s.played.begin() + std::ptrdiff_t(Audio::PlayedKept / 2));
    // The name must be read before clip is moved into the voice below.
    s.played.push_back(clip->name);
    DeviceLock lock(s.device);
    Voice* slot = nullptr;
    for (Voice& v : s.voices)
        if (!v.Playing()) {
            slot = &v;
            break;
        }
    // With all voices busy, the lowest serial is the oldest: serials 1 to 12 give up 1, and the
    // new sound gets 13.
    if (!slot)
        slot = &*std::min_element(s.voices.begin(), s.voices.end(),
                                  [](const Voice& a, const Voice& b) { return a.started < b.started; });
    slot->clip = std::move(clip);
    slot->position = 0;
    slot->volume = std::clamp(volume, 0.0f, 1.0f);
    slot->started = ++s.serial;
}

const std::vector<std::string>& Audio::Played() {
    return S().played;
}

void Audio::Mix(std::span<float> out) {
    DeviceLock lock(S().device);
    MixInto(out.data(), int(out.size()));
}

int Audio::ActiveVoices() {
    DeviceLock lock(S().device);
    int n = 0;
    for (const Voice& v : S().voices)
        n += v.Playing() ? 1 : 0;
    return n;
}

void Audio::ResetForTests() {
    // Closing comes first so that no callback is using the voices when they are cleared without
    // the lock.
    CloseDevice();
    State& s = S();
    s.played.clear();
    s.voices = {};
    s.opens = 0;
}

} // namespace engine
