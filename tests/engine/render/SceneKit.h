/*
 * Each builder creates its object in the caller's World, adds the components there and returns a
 * reference into it, so a test can go on changing what it was given.
 */
#pragma once

// Small builders for render tests: mesh parts, a camera, a light.

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

namespace engine::testing {

// The default `color1` has a red of -1, which stands for "no second material": the renderer then
// gets `color` alone. A red of 0 or more, black included, appends `color1` as the second material.
inline Object& MeshPart(World& world, Object* parent, const char* name, MeshKind kind, glm::vec3 size,
                        glm::vec3 localPosition, Color color, Color color1 = Color(-1.0f)) {
    Object& o = world.CreateObject(name, parent);
    o.GetTransform().SetLocalPosition(localPosition);
    auto& f = o.AddComponent<MeshFilter>();
    f.kind = kind;
    f.size = size;
    auto& r = o.AddComponent<MeshRenderer>();
    r.materials = {color};
    if (color1.r >= 0.0f) r.materials.push_back(color1);
    return o;
}

// A camera at `position` looking at `target`.
inline Camera& MakeCamera(World& world, glm::vec3 position, glm::vec3 target, float fov = 40.0f) {
    Object& o = world.CreateObject("Camera");
    // Position comes before LookAt, because the turn towards the target depends on where the
    // camera stands.
    o.GetTransform().SetPosition(position);
    o.GetTransform().LookAt(target);
    auto& c = o.AddComponent<Camera>();
    c.fieldOfView = fov;
    return c;
}

inline Light& MakeLight(World& world, glm::vec3 eulerDegrees = {65.0f, -25.0f, 0.0f}) {
    Object& o = world.CreateObject("Sun");
    o.GetTransform().SetEulerAngles(eulerDegrees);
    return o.AddComponent<Light>();
}

} // namespace engine::testing
