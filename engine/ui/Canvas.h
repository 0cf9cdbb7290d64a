#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Transient.h"
#include "engine/ui/UiBehaviour.h"

namespace engine {

// The root of a UI tree drawn over the 3D scene. Its rectangle is the whole logical screen; its
// children are drawn depth-first, later siblings on top. Canvases with a higher sortOrder are
// drawn over (and receive pointers before) lower ones; equal orders go in the order of enabling.
// A disabled canvas draws nothing and receives nothing. A Canvas below another canvas starts a
// tree of its own: it keeps its parents' group alpha but sorts by its own sortOrder.
class Canvas : public AUiBehaviour {
public:
    uint8_t Roles() const override { return UiRole::Canvas; }

    int sortOrder = 0;

    // Enabled canvases on live objects, in the order they were enabled.
    static const std::vector<Canvas*>& Registry();
    // Increases each time a canvas is enabled; orders canvases of equal sortOrder.
    uint64_t EnableSerial() const { return _serial; }
    // Logical pixels per canvas unit: from the scaler on this canvas, else on the nearest canvas
    // above it that has one; 1 without any.
    float Scale() const;

    static void Describe(TypeBuilder<Canvas>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Transient<uint64_t> _serial;
};

// Fades and locks a subtree. Nested groups multiply their alpha and combine their flags. A
// subtree whose alpha reaches 0 is neither drawn nor hit by pointers.
class CanvasGroup : public AUiBehaviour {
public:
    uint8_t Roles() const override { return UiRole::Group; }
    float alpha = 1.0f;         // [Limits: 0..1]
    bool interactable = true;   // false: pointers still stop here but no handler is called
    bool blocksRaycasts = true; // false: pointers pass through the subtree

    static void Describe(TypeBuilder<CanvasGroup>& t);
};

// Sets the canvas's unit: the reference resolution is matched by width, height or a blend, so the
// canvas is referenceResolution.x units wide on any screen when matchWidthOrHeight is 0.
// The scale holds while the scaler is on the canvas object, enabled or not.
class CanvasScaler : public Component {
public:
    glm::vec2 referenceResolution{720.0f, 1280.0f};
    float matchWidthOrHeight = 0.0f; // 0: match width, 1: match height

    // Logical pixels per canvas unit on a screen of `screenSize` logical pixels.
    float ScaleFor(glm::vec2 screenSize) const;

    static void Describe(TypeBuilder<CanvasScaler>& t);
};

// Lets a canvas receive pointer events; a canvas without an enabled one is drawn but is
// transparent to pointers.
class UiRaycaster : public Component {};

} // namespace engine
