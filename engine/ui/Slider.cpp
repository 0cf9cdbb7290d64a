/*
 * Turns a pointer position or a value set from code into one clamped number, and shows it by
 * moving anchors. Presses and drags go through SetFromPointer and SetNormalizedValue to SetValue,
 * which stores the value, updates the anchors and then notifies. Layout passes write the anchors
 * again from the public fields, so a changed range or direction shows without a setter.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::Clamped(float v) const {
    // Sorted because std::clamp needs the low bound first, while minValue may be above maxValue.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    v = Clamped(v);
    // Tested after clamping, so dragging on past an end raises no further events.
    if (v == _value) return;
    _value = v;
    UpdateVisuals();
    _onValueChanged.Invoke(_value);
}

void Slider::SetValueWithoutNotify(float v) {
    _value = Clamped(v);
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    // Avoids dividing by zero. A reversed range works: from 10 to 0, a value of 7 gives -3 / -10 =
    // 0.3.
    if (maxValue == minValue) return 0.0f;
    return std::clamp((_value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue + std::clamp(t, 0.0f, 1.0f) * (maxValue - minValue));
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    // Screen y grows downwards: a bottom-to-top slider starts at anchor 1.
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::BottomToTop;
    // BottomToTop at t = 0.25 gives 0.75: the handle sits there and the fill spans 0.75 to 1.
    const float at = reversed ? 1.0f - t : t;
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin[axis] = reversed ? at : 0.0f;
        fill->anchorMax[axis] = reversed ? 1.0f : at;
    }
    if (RectTransform* handle = handleRect.Get()) {
        handle->anchorMin[axis] = at;
        handle->anchorMax[axis] = at;
    }
}

void Slider::ApplyLayout(const UiRect&, float) {
    UpdateVisuals();
}

void Slider::SetFromPointer(glm::vec2 p) {
    if (!interactable) return;
    RectTransform* area = nullptr;
    // The handle's anchors are fractions of its parent, so the pointer is measured against that
    // rectangle.
    if (RectTransform* h = handleRect.Get())
        if (Object* parent = h->GetObject().Parent()) area = parent->GetComponent<RectTransform>();
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    const UiRect r = area->Rect();
    const glm::vec2 local = area->LocalToScreen().Inverse().Apply(p);
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    const float len = r.Size()[axis];
    if (len <= 0.0f) return;
    float t = std::clamp((local[axis] - r.min[axis]) / len, 0.0f, 1.0f);
    // Undoes the flip made in UpdateVisuals, so the handle lands at the pointer.
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::BottomToTop) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const UiPointerData& e) {
    SetFromPointer(e.position);
}
void Slider::OnDrag(const UiPointerData& e) {
    SetFromPointer(e.position);
}

void Slider::OnCloned(const CloneMap& map) {
    fillRect = map.Map(fillRect);
    handleRect = map.Map(handleRect);
}

} // namespace engine
