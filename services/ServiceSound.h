#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Transient.h"
#include "reactive/ModelBehaviour.h"
#include "stacking/ISound.h"

namespace game {

// How one effect sounds: tones synthesised once when the service is created.
struct SoundEffect {
    std::vector<engine::SynthTone> tones;
    // Loudness of the whole effect [0..1].
    float volume = 1.0f;
    // The same effect does not start again within this much real time [seconds]: a pile of
    // twenty notes credited in one frame rings once.
    float minInterval = 0.06f;

    static void Describe(engine::TypeBuilder<SoundEffect>& t);
};

// The sound effects, described in data (templates/services/Sound) and played through the
// engine's audio. Switched by the player ("IsActive", stored under "soundActive" as 1 or 0, on by
// default); a switched-off service plays nothing. Without a sound device (headless, tests) the
// engine only records what would be heard.
class ServiceSound : public ModelBehaviour, public ISound {
public:
    std::map<SoundId, SoundEffect> sounds;

    ObservableData<bool>& IsActive() override { return _isActive; }
    void Play(SoundId sound) override;
    // The synthesised clip of an effect; null for one the data leaves out.
    std::shared_ptr<const engine::SoundClip> Clip(SoundId sound) const;

    static void Describe(engine::TypeBuilder<ServiceSound>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    struct Ready {
        std::shared_ptr<const engine::SoundClip> clip;
        double next = 0.0;
    };
    ObservableData<bool> _isActive{false};
    engine::Transient<std::map<SoundId, Ready>> _clips;
};

} // namespace game
