/*
 * Keeps the enabled cameras in one shared registry and converts points between world, viewport and
 * screen space. Enabling and disabling a camera adds and removes it, and Main() chooses from what
 * is registered then. World points pass through the view and projection matrices to the viewport,
 * then to pixels. The way back uses no inverse matrix: it rebuilds the point from the field of
 * view, the aspect and the object's axes, so a change to one direction needs the matching change
 * in the other.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Object.h"
#include "engine/platform/Screen.h"

namespace engine {

namespace {
ComponentRegistry<Camera>& Registry() {
    // Built on first use, so it exists whichever source file's statics are initialised first.
    static ComponentRegistry<Camera> r;
    return r;
}

// Keeps the sign of w so points behind the camera mirror instead of blowing up.
float SafeW(float w) {
    constexpr float eps = 1e-6f;
    if (std::fabs(w) >= eps) return w;
    return w < 0.0f ? -eps : eps;
}
} // namespace

const ComponentRegistry<Camera>& Camera::All() {
    return Registry();
}
void Camera::OnEnable() {
    Registry().Add(*this);
}
void Camera::OnDisable() {
    Registry().Remove(*this);
}

Camera* Camera::Main() {
    Camera* best = nullptr;
    // The strict comparison keeps the earlier camera in registry order when depths are equal.
    for (Camera* c : Registry().Items())
        if (!best || c->depth < best->depth) best = c;
    return best;
}

float Camera::Aspect() const {
    if (aspect > 0.0f) return aspect;
    const int h = Screen::Height();
    return h > 0 ? float(Screen::Width()) / float(h) : 1.0f;
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    const Transform& t = GetTransform();
    // The inverse of the camera's frame (without scale), then z flipped: OpenGL views look down
    // -z. Cheap: called for every visibility test.
    const glm::mat3 r = glm::transpose(glm::mat3_cast(t.Rotation()));
    glm::mat4 view(r);
    view[3] = glm::vec4(-(r * t.Position()), 1.0f);
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * view;
}

glm::mat4 Camera::ProjectionMatrix() const {
    // Written out rather than glm::perspective, whose depth range depends on build flags.
    const float f = 1.0f / std::tan(glm::radians(fieldOfView) * 0.5f);
    const float n = nearClipPlane, fa = farClipPlane;
    glm::mat4 p(0.0f);
    p[0][0] = f / Aspect();
    p[1][1] = f;
    // View z = -n lands on depth -1 and z = -fa on +1 after the divide by w = -z. With n = 1 and
    // fa = 3 the terms are -2 and -3: z = -3 gives (6 - 3) / 3 = 1.
    p[2][2] = (fa + n) / (n - fa);
    p[2][3] = -1.0f;
    p[3][2] = 2.0f * fa * n / (n - fa);
    return p;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 clip = ProjectionMatrix() * WorldToCameraMatrix() * glm::vec4(world, 1.0f);
    const float w = SafeW(clip.w);
    const glm::vec2 ndc(clip.x / w, clip.y / w);
    const Transform& t = GetTransform();
    // World distance along forward, not clip depth, because ViewportToWorldPoint() expects exactly
    // this z.
    const float depthAlong = glm::dot(world - t.Position(), t.Forward());
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, depthAlong};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 v = WorldToViewportPoint(world);
    return glm::vec3(ViewportToScreen(glm::vec2(v)), v.z);
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    const Transform& t = GetTransform();
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // From [0, 1] to [-1, 1]; at distance d the view's half height is d * tanHalf, about 5.77 for
    // 60 degrees at d = 10.
    const glm::vec2 ndc = glm::vec2(viewport) * 2.0f - 1.0f;
    const float d = viewport.z;
    return t.Position() + t.Right() * (ndc.x * d * tanHalf * Aspect()) + t.Up() * (ndc.y * d * tanHalf) +
           t.Forward() * d;
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(glm::vec3(ScreenToViewport(glm::vec2(screen)), screen.z));
}

Camera::Ray Camera::ViewportPointToRay(const glm::vec2& viewport) const {
    const glm::vec3 onNear = ViewportToWorldPoint(glm::vec3(viewport, nearClipPlane));
    // Needs a nearClipPlane above 0; at 0 the two points coincide and leave no direction to
    // normalise.
    return Ray{onNear, glm::normalize(onNear - GetTransform().Position())};
}

Camera::Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    return ViewportPointToRay(ScreenToViewport(screen));
}

glm::vec2 Camera::ScreenToViewport(const glm::vec2& screen) const {
    return {screen.x / float(Screen::Width()), 1.0f - screen.y / float(Screen::Height())};
}

glm::vec2 Camera::ViewportToScreen(const glm::vec2& viewport) const {
    return {viewport.x * float(Screen::Width()), (1.0f - viewport.y) * float(Screen::Height())};
}

} // namespace engine
