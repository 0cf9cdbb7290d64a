#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ScrollView::SetOffset(float offset) {
    _offset = std::max(0.0f, offset);
    _velocity = 0.0f;
}

float ScrollView::NormalizedPosition() const {
    return _maxOffset > 0.0f ? _offset / _maxOffset : 0.0f;
}

void ScrollView::SetNormalizedPosition(float t) {
    SetOffset(std::clamp(t, 0.0f, 1.0f) * _maxOffset);
}

void ScrollView::ApplyLayout(const UiRect& rect, float scale) {
    RectTransform* c = content.Get();
    if (!c || scale <= 0.0f) return;
    _scale = scale;
    // From the content's fields alone, not its rectangle: rounding that follows the content's
    // place would move it a little every pass.
    const UiRect parent = c->ParentRect();
    _maxOffset = std::max(0.0f, c->SizeIn(parent, scale).y - rect.Height()) / scale;
    _offset = std::clamp(_offset, 0.0f, _maxOffset);
    const float top = rect.min.y - _offset * scale;
    c->anchoredPosition.y = c->AnchoredPositionFor({0.0f, top}, parent, scale).y;
}

void ScrollView::OnBeginDrag(const UiPointerData& e) {
    _dragging = true;
    _velocity = 0.0f;
    _dragStartOffset = _offset;
    // From the press, so the content stays under the finger across the drag threshold.
    _dragStartY = e.pressPosition.y;
}

void ScrollView::OnDrag(const UiPointerData& e) {
    if (!_dragging) return;
    _offset = std::clamp(_dragStartOffset - (e.position.y - _dragStartY) / _scale, 0.0f, _maxOffset);
}

void ScrollView::OnEndDrag(const UiPointerData&) {
    _dragging = false;
}

void ScrollView::OnLateUpdate() {
    const float dt = GetWorld().GetTime().UnscaledDeltaTime();
    if (dt <= 0.0f) return;
    if (_dragging) {
        // Smoothed, so the last jittery move of a finger does not decide the flick.
        const float now = (_offset - _lastFrameOffset) / dt;
        _velocity += (now - _velocity) * std::min(1.0f, dt * 10.0f);
    } else if (inertia && _velocity != 0.0f) {
        _offset += _velocity * dt;
        _velocity *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
        if (_offset <= 0.0f || _offset >= _maxOffset) {
            _offset = std::clamp(_offset, 0.0f, _maxOffset);
            _velocity = 0.0f;
        }
        if (std::abs(_velocity) < 1.0f) _velocity = 0.0f;
    } else {
        _velocity = 0.0f;
    }
    _lastFrameOffset = _offset;
}

void ScrollView::OnDisable() {
    _dragging = false;
    _velocity = 0.0f;
}

void ScrollView::OnCloned(const CloneMap& map) {
    content = map.Map(content);
}

} // namespace engine
