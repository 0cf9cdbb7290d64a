/*
 * Enters walkables and obstacles into their World's NavSystem while they are enabled, and works
 * out an obstacle's box from its set values or its object's local bounds. Leaving only looks the
 * system up, so nothing happens when there is none.
 */
#include "engine/core/ILocalBounds.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/NavWalkable.h"

namespace engine {

void NavWalkable::OnEnable() {
    GetWorld().System<NavSystem>().Add(*this);
}
void NavWalkable::OnDisable() {
    if (NavSystem* s = GetWorld().FindSystem<NavSystem>()) s->Remove(*this);
}

glm::vec3 NavObstacle::Size() const {
    glm::vec3 center, size = _size;
    if (!_sizeSet) FindLocalBounds(GetObject(), center, size);
    return size;
}

void NavObstacle::SetSize(const glm::vec3& size) {
    _size = size;
    _sizeSet = true;
}

glm::vec3 NavObstacle::Center() const {
    glm::vec3 center = _center, size;
    // A set size alone also stops the lookup; the centre then stays (0, 0, 0).
    if (!_centerSet && !_sizeSet) FindLocalBounds(GetObject(), center, size);
    return center;
}

void NavObstacle::SetCenter(const glm::vec3& center) {
    _center = center;
    _centerSet = true;
}

void NavObstacle::OnEnable() {
    GetWorld().System<NavSystem>().Add(*this);
}
void NavObstacle::OnDisable() {
    if (NavSystem* s = GetWorld().FindSystem<NavSystem>()) s->Remove(*this);
}

} // namespace engine
