#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Enum.h"
#include "engine/core/Layers.h"
#include "engine/render/Color.h"

namespace engine {

// What fills the picture behind the scene.
//   Gradient    a soft vertical gradient around backgroundColor
//   SolidColor  backgroundColor
enum class CameraClearFlags { Gradient, SolidColor };

// A perspective camera looking along its object's forward (+z), up its object's up.
//
// Spaces:
//   viewport  x right, y up, (0, 0) bottom left, (1, 1) top right; z = distance in front of the
//             camera along its forward axis (negative behind it)
//   screen    logical pixels (Screen::Width x Screen::Height), origin top left, y down; the
//             space of pointer events. z as for the viewport.
class Camera : public Component {
public:
    // Vertical, in degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Bit i set: objects on layer i are drawn.
    uint32_t cullingMask = 0xffffffffu;
    Color backgroundColor{0.56f, 0.71f, 0.83f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::Gradient;
    // Lower depth wins Main().
    float depth = 0.0f;
    // Width / height; 0 = the screen's.
    float aspect = 0.0f;

    // The enabled camera with the lowest depth, or null.
    static Camera* Main();

    float Aspect() const;
    bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u) != 0; }
    // The culling mask as layers (data files: a list of layer names, or the bits).
    LayerMask CullingLayers() const { return LayerMask(cullingMask); }
    void SetCullingLayers(LayerMask mask) { cullingMask = mask.value; }

    // OpenGL conventions: the view looks down -z, clip depth -1..1.
    glm::mat4 WorldToCameraMatrix() const;
    glm::mat4 ProjectionMatrix() const;

    struct Ray {
        glm::vec3 origin{0.0f};
        glm::vec3 direction{0.0f, 0.0f, 1.0f}; // unit length
        glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
    };

    // A point behind the camera projects mirrored through the centre (its x and y may still lie
    // in [0, 1]); tell it by its negative z.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // [in] viewport (x, y) and z = distance in front of the camera
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // From the near plane through the point.
    Ray ViewportPointToRay(const glm::vec2& viewport) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const;
    glm::vec2 ScreenToViewport(const glm::vec2& screen) const;
    glm::vec2 ViewportToScreen(const glm::vec2& viewport) const;

    static const ComponentRegistry<Camera>& All();
    static void Describe(TypeBuilder<Camera>& t);
    RegistrySlot& Slot() { return _slot; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RegistrySlot _slot;
};

} // namespace engine

GS_ENUM_TRAITS(engine::CameraClearFlags, Gradient, SolidColor);
