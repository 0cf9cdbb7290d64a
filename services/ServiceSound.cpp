/*
 * Synthesises a clip for each configured effect at creation, then plays them on request. _clips
 * keeps beside each clip the earliest real time at which it may start again.
 */
#include "services/ServiceSound.h"

#include "engine/core/Time.h"
#include "foundation/Locator.h"
#include "reactive/ObservableUtils.h"

GS_REGISTER_TYPE(game::ServiceSound)

namespace game {

void SoundEffect::Describe(engine::TypeBuilder<SoundEffect>& t) {
    t.Field("tones", &SoundEffect::tones)
        .Field("volume", &SoundEffect::volume)
        .Between(0, 1)
        .Field("minInterval", &SoundEffect::minInterval)
        .AtLeast(0);
}

void ServiceSound::Describe(engine::TypeBuilder<ServiceSound>& t) {
    t.Base<ModelBehaviour>()
        .Field("sounds", &ServiceSound::sounds)
        .Member("IsActive", &ServiceSound::_isActive);
}

void ServiceSound::OnCreate() {
    Locator::Single<ISound>().Attach(this);
    ObservableUtils::ConnectPref(_isActive, "soundActive", true);
    for (const auto& [id, effect] : sounds) {
        const std::string name(engine::EnumName(id));
        _clips.insert_or_assign(
            id,
            Ready{std::make_shared<const engine::SoundClip>(engine::Synthesize(name, effect.tones)), 0.0});
    }
}

void ServiceSound::OnDestroy() {
    Locator::Single<ISound>().Detach(this);
}

std::shared_ptr<const engine::SoundClip> ServiceSound::Clip(SoundId sound) const {
    auto it = _clips.find(sound);
    return it == _clips.end() ? nullptr : it->second.clip;
}

void ServiceSound::Play(SoundId sound) {
    // A request refused here or below is dropped, not played later, and does not push back the
    // next allowed start.
    if (!_isActive.Value()) return;
    auto it = _clips.find(sound);
    if (it == _clips.end()) return;
    const double now = engine::Time::Get().RealtimeSinceStartup();
    // With an interval of 0.06 s, a play at 10.00 blocks one at 10.03 and lets one at 10.07
    // through.
    if (now < it->second.next) return;
    // at() throws for a missing id, so entries must not be removed from sounds after OnCreate has
    // built the clips from it.
    const SoundEffect& effect = sounds.at(sound);
    it->second.next = now + double(effect.minInterval);
    engine::Audio::Play(it->second.clip, effect.volume);
}

} // namespace game
