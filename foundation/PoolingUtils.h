#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/particles/ParticleEffect.h"
#include "engine/tasks/Task.h"

namespace game {

struct PoolingUtils {
    // Plays the effect once at a world position and returns at once.
    static void PlayOneShot(engine::ParticleEffect& prefab, const glm::vec3& position);
    // The same with a world rotation and local scale; completes once the instance is back in its pool.
    static engine::Task<> PlayOneShot(engine::ParticleEffect& prefab, glm::vec3 position, glm::quat rotation,
                                      glm::vec3 scale);
};

} // namespace game
