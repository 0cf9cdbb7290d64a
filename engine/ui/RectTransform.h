#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class Canvas;

// A 2D affine map (rotation, scale, translation) from an element's layout space to the screen.
struct UiAffine {
    // x' = a*x + c*y + tx, y' = b*x + d*y + ty
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool identity = true;

    glm::vec2 Apply(glm::vec2 p) const {
        return identity ? p : glm::vec2(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty);
    }
    UiAffine Inverse() const;
    // First `rhs`, then this.
    UiAffine operator*(const UiAffine& rhs) const;
    // Turns by `degrees` (counter-clockwise on screen) and scales around `pivot`.
    static UiAffine AroundPivot(glm::vec2 pivot, float degrees, glm::vec2 scale);
    // The turn and scale (local x, y) of a Transform around `pivot`, as seen from the front: a
    // turn about z turns the element, turns about x or y narrow it; identity for an unturned,
    // unscaled one.
    static UiAffine OfTransform(const Transform& t, glm::vec2 pivot);
    // Whether OfTransform would be the identity; cheap.
    static bool IsPlain(const Transform& t);
};

// The rectangle of a UI element, relative to its parent's rectangle. The root of every element is
// its canvas, whose rectangle is the whole logical screen. Coordinates follow the UI space: y down,
// so anchor and pivot (0, 0) are the top left corner and a positive anchoredPosition.y moves down.
// Offsets (anchoredPosition, sizeDelta) are canvas units: logical pixels times the canvas scaler's
// scale. The object's Transform turns (local z angle) and scales (local x, y) the element around
// its pivot when drawn and hit-tested; layout ignores both, and the Transform's position.
class RectTransform : public AUiBehaviour {
public:
    uint8_t Roles() const override { return UiRole::Rect; }

    // Fractions of the parent's rectangle [Limits: 0..1]; equal values pin a point, different
    // values stretch the element with the parent.
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    // The element's own reference point as a fraction of its size [Limits: 0..1].
    glm::vec2 pivot{0.5f};
    // The pivot's offset from the anchors' reference point (the pivot-weighted point between
    // anchorMin and anchorMax), canvas units.
    glm::vec2 anchoredPosition{0.0f};
    // The size minus the anchors' span, canvas units (with pinned anchors: the size).
    glm::vec2 sizeDelta{100.0f};

    // The rectangle for a parent rectangle; `scale` = logical pixels per canvas unit.
    static UiRect Resolve(const UiRect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                          glm::vec2 anchoredPosition, glm::vec2 sizeDelta, float scale = 1.0f);
    UiRect ResolveIn(const UiRect& parent, float scale) const {
        return Resolve(parent, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, scale);
    }

    // The element's rectangle on screen now (before turning and scaling), resolved through its
    // ancestors from the current field values.
    UiRect Rect() const;
    // The rectangle of the parent element (the screen below a canvas).
    UiRect ParentRect() const;
    // Logical pixels per canvas unit of this element's canvas (1 without a scaler).
    float CanvasScale() const;
    // The canvas this element belongs to, or null.
    Canvas* GetCanvas() const;

    // Moves the element (changing anchoredPosition) so its pivot lands on a logical screen point;
    // the point where a finger went down, for example.
    void SetScreenPosition(glm::vec2 logicalPoint);
    // The element's size in a parent rectangle, logical pixels: what ResolveIn(parent).Size() is
    // but for rounding, and the same wherever the element sits.
    glm::vec2 SizeIn(const UiRect& parent, float scale) const {
        return (anchorMax - anchorMin) * parent.Size() + sizeDelta * scale;
    }
    // The anchoredPosition that puts the element's top left corner (before turning) at `min`, in a
    // parent rectangle `parent`, logical pixels. Worked out from the other fields alone, so a
    // layout that places an element where it already is leaves it exactly as it was: an unchanged
    // layout must not move anything by a rounding error, or everything below it is drawn again.
    glm::vec2 AnchoredPositionFor(glm::vec2 min, const UiRect& parent, float scale) const;
    // Sets the size (changing sizeDelta) to `size` canvas units, keeping the anchors.
    void SetSize(glm::vec2 size);
    // Whether a logical screen point is inside the element as drawn (turned and scaled).
    bool ContainsScreenPoint(glm::vec2 logicalPoint) const;
    // The map from layout space to the screen: the turns and scales of this element and its
    // ancestors around their pivots.
    UiAffine LocalToScreen() const;

    static void Describe(TypeBuilder<RectTransform>& t);
};

} // namespace engine
