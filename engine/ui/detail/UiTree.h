#pragma once

// Engine-internal: the layout pass and the flat list of UI elements in draw order, shared by
// drawing and pointer routing.

#include <cstdint>
#include <vector>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class Canvas;
class Object;
class World;

struct UiNode {
    Object* object = nullptr;
    UiRect rect;       // layout space, logical pixels
    UiAffine toScreen; // layout space to screen
    UiRect clip;       // screen space; drawing and hits stay inside
    float alpha = 1.0f;
    float scale = 1.0f; // logical pixels per canvas unit
    bool blocks = true;
    bool interactable = true;
    bool raycastTarget = false; // has an enabled graphic that catches pointers
    bool clipped = false;       // clip is narrower than the screen
    uint16_t canvas = 0;        // index into Canvases()
};

struct UiCanvasEntry {
    Canvas* canvas = nullptr;
    bool raycasts = false;
};

// A World system: its lists point into that World's objects.
class UiTree {
public:
    explicit UiTree(World&) {}

    // Runs the layout controllers and lists every visible element, canvases from the lowest sort
    // order up, each canvas depth-first. Reuses its buffers.
    void Build();
    const std::vector<UiNode>& Nodes() const { return _nodes; }
    const std::vector<UiCanvasEntry>& Canvases() const { return _canvases; }
    // The topmost element that catches pointers at a logical point, or null. Call after Build.
    const UiNode* HitTest(glm::vec2 p) const;

    // The current World's tree, which pointer routing and drawing share.
    static UiTree& Shared();

private:
    struct Group {
        float alpha = 1.0f;
        bool blocks = true;
        bool interactable = true;
    };
    void Visit(Object& o, const UiRect& parentRect, const UiAffine& parentToScreen, const UiRect& clip,
               Group g, float scale, bool canvasRoot, uint16_t canvas);

    std::vector<UiNode> _nodes;
    std::vector<UiCanvasEntry> _canvases;
};

} // namespace engine
