/*
 * Plays pooled particle effects and returns each instance when its time is up. Both public forms
 * share one coroutine: the first starts it detached, the second awaits it so the caller learns
 * when it ends.
 */
#include "foundation/PoolingUtils.h"

#include "foundation/PrefabPool.h"

namespace game {

namespace {
// The pose is taken by value because the coroutine outlives the call that started it.
engine::Task<> PlayAndReturn(engine::ParticleEffect* prefab, glm::vec3 position, bool posed, glm::quat rotation,
                             glm::vec3 scale) {
    auto& pool = PrefabPool<engine::ParticleEffect>::Instance(*prefab);
    engine::ParticleEffect& fx = pool.Spawn();
    engine::Ref<engine::ParticleEffect> ref(&fx);
    fx.GetTransform().SetPosition(position);
    if (posed) {
        fx.GetTransform().SetRotation(rotation);
        fx.GetTransform().SetLocalScale(scale);
    }
    fx.Play();
    // Game time: a paused game pauses the wait.
    co_await engine::Delay(double(prefab->duration) * 1000.0, engine::Clock::Scaled);
    // The instance may be destroyed during the wait; the reference then reads empty and nothing is
    // returned.
    if (ref) pool.Remove(ref.Get());
}
} // namespace

void PoolingUtils::PlayOneShot(engine::ParticleEffect& prefab, const glm::vec3& position) {
    engine::Spawn(PlayAndReturn(&prefab, position, false, glm::quat(1, 0, 0, 0), glm::vec3(1)));
}

engine::Task<> PoolingUtils::PlayOneShot(engine::ParticleEffect& prefab, glm::vec3 position, glm::quat rotation,
                                         glm::vec3 scale) {
    co_await PlayAndReturn(&prefab, position, true, rotation, scale);
}

} // namespace game
