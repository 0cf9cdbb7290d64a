#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/ARenderer.h"
#include "engine/render/Mesh.h"

namespace engine {

// A blend shape of a procedural mesh: how the part changes at weight 100.
struct BlendShape {
    std::string name;
    // Added to the scale factor on each axis (0.5: half again as big) and to the centre (local
    // units), both in proportion to weight / 100.
    glm::vec3 scale{0.0f};
    glm::vec3 offset{0.0f};

    static void Describe(TypeBuilder<BlendShape>& t);
};

// A deformable part: its own shape (no MeshFilter), materials, and blend shapes whose weights
// (0..100) scale and move it.
class SkinnedMeshRenderer : public ARenderer {
public:
    MeshKind kind = MeshKind::Box;
    glm::vec3 size{1.0f};
    glm::vec3 center{0.0f};
    std::vector<BlendShape> blendShapes;

    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    const std::shared_ptr<Mesh>& SharedMesh() const { return _shared; }

    // [in] index  blend shape number [Limits: < blendShapes.size()]; throws std::out_of_range
    // [in] weight [Limits: 0..100; clamped]
    void SetBlendShapeWeight(size_t index, float weight);
    float GetBlendShapeWeight(size_t index) const;
    // The drawn centre and size after the blend shapes.
    glm::vec3 BlendedCenter() const;
    glm::vec3 BlendedSize() const;

    static const ComponentRegistry<SkinnedMeshRenderer>& All();
    // In data, "mesh" takes an asset's shape; the shape fields after it adjust it.
    static void Describe(TypeBuilder<SkinnedMeshRenderer>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Mesh> _shared;
    std::vector<float> _weights;
};

} // namespace engine
