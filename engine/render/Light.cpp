/*
 * Keeps the enabled lights in one function-local registry, created on first use, which the
 * renderer reads through All().
 */
#include "engine/render/Light.h"

namespace engine {

namespace {
ComponentRegistry<Light>& Registry() {
    static ComponentRegistry<Light> r;
    return r;
}
} // namespace

const ComponentRegistry<Light>& Light::All() {
    return Registry();
}
void Light::OnEnable() {
    Registry().Add(*this);
}
void Light::OnDisable() {
    Registry().Remove(*this);
}

} // namespace engine
