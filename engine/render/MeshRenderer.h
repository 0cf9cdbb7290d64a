#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/render/ARenderer.h"
#include "engine/render/Mesh.h"

namespace engine {

// Draws the shape of the MeshFilter on the same object, flat-shaded in its materials' colours.
class MeshRenderer : public ARenderer {
public:
    static const ComponentRegistry<MeshRenderer>& All();
    // The filter on the same object, or null.
    MeshFilter* Filter() const;

    static void Describe(TypeBuilder<MeshRenderer>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    mutable Ref<MeshFilter> _filter;
};

} // namespace engine
