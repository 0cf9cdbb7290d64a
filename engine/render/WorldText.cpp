/*
 * Enters world texts in a shared registry while they are enabled, so that code can reach them
 * through All().
 */
#include "engine/render/WorldText.h"

namespace engine {

namespace {
ComponentRegistry<WorldText>& Registry() {
    static ComponentRegistry<WorldText> r;
    return r;
}
} // namespace

const ComponentRegistry<WorldText>& WorldText::All() {
    return Registry();
}
void WorldText::OnEnable() {
    Registry().Add(*this);
}
void WorldText::OnDisable() {
    Registry().Remove(*this);
}

} // namespace engine
