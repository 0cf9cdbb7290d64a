/*
 * Registers enabled mesh renderers for the gathering pass and finds the filter whose shape each
 * one draws.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Object.h"

namespace engine {

namespace {
ComponentRegistry<MeshRenderer>& Registry() {
    static ComponentRegistry<MeshRenderer> r;
    return r;
}
} // namespace

const ComponentRegistry<MeshRenderer>& MeshRenderer::All() {
    return Registry();
}

// The cached filter serves only while it still sits on this object; otherwise it is looked up
// again.
MeshFilter* MeshRenderer::Filter() const {
    MeshFilter* f = _filter.Get();
    if (!f || &f->GetObject() != &GetObject()) {
        f = GetComponent<MeshFilter>();
        _filter = f;
    }
    return f;
}

void MeshRenderer::OnEnable() {
    ARenderer::OnEnable();
    Registry().Add(*this);
}

void MeshRenderer::OnDisable() {
    Registry().Remove(*this);
}

} // namespace engine
