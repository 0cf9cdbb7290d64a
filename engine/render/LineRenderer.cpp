/*
 * Enabled lines join a registry created on first use and leave it when disabled, so GatherLines()
 * walks only enabled ones.
 */
#include "engine/render/LineRenderer.h"

namespace engine {

namespace {
ComponentRegistry<LineRenderer>& Registry() {
    static ComponentRegistry<LineRenderer> r;
    return r;
}
} // namespace

const ComponentRegistry<LineRenderer>& LineRenderer::All() {
    return Registry();
}
void LineRenderer::OnEnable() {
    Registry().Add(*this);
}
void LineRenderer::OnDisable() {
    Registry().Remove(*this);
}

} // namespace engine
