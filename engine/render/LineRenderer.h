#pragma once

#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Enum.h"
#include "engine/render/Color.h"

namespace engine {

// How a line's ribbon is turned.
//   View        it faces the camera
//   TransformZ  it lies across the object's local z axis (a ribbon flat on the ground when the
//               object's z points up)
enum class LineAlignment { View, TransformZ };

// A polyline drawn as a flat ribbon, unlit, its width and colour blending from start to end.
class LineRenderer : public Component {
public:
    // In world space, or in the object's local space when useWorldSpace is false.
    std::vector<glm::vec3> positions;
    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    float widthMultiplier = 1.0f;
    Color startColor{1.0f};
    Color endColor{1.0f};
    LineAlignment alignment = LineAlignment::View;

    int PositionCount() const { return int(positions.size()); }
    // New points start at the origin.
    void SetPositionCount(int count) { positions.resize(size_t(count < 0 ? 0 : count)); }
    // [in] index [Limits: < PositionCount()]; throws std::out_of_range beyond
    void SetPosition(int index, const glm::vec3& position) { positions.at(size_t(index)) = position; }
    glm::vec3 GetPosition(int index) const { return positions.at(size_t(index)); }
    void SetPositions(std::span<const glm::vec3> points) { positions.assign(points.begin(), points.end()); }

    static const ComponentRegistry<LineRenderer>& All();
    static void Describe(TypeBuilder<LineRenderer>& t);
    RegistrySlot& Slot() { return _slot; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RegistrySlot _slot;
};

} // namespace engine

GS_ENUM_TRAITS(engine::LineAlignment, View, TransformZ);
