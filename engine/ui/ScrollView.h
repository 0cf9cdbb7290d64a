#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/LayoutController.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiEventSystem.h"

namespace engine {

// Scrolls a content rectangle vertically inside the element's own rectangle (the viewport): a drag
// anywhere on it moves the content, and a flick carries on with inertia. The offset is kept within
// [0, content height - viewport height]. The subtree is clipped to the viewport while `clip` is
// set, whether or not the component is enabled; a disabled scroll view neither scrolls nor moves
// its content.
class ScrollView : public AUiBehaviour, public IUiLayoutController, public IDragHandler {
public:
    ScrollView() { EnableTicks(Tick::LateUpdate); }
    uint8_t Roles() const override { return UiRole::Scroll | UiRole::Controller; }
    IUiLayoutController* AsLayoutController() override { return this; }

    Ref<RectTransform> content; // a descendant, usually anchored to the top
    bool clip = true;
    bool inertia = true;
    float decelerationRate = 0.135f; // share of the speed left after one second

    // Canvas units scrolled down from the top.
    float Offset() const { return _offset; }
    void SetOffset(float offset);
    // 0 at the top, 1 at the bottom (0 when the content fits).
    float NormalizedPosition() const;
    void SetNormalizedPosition(float t);
    bool Dragging() const { return _dragging; }
    float Velocity() const { return _velocity; }

    void ApplyLayout(const UiRect& rect, float scale) override;
    void OnBeginDrag(const UiPointerData& e) override;
    void OnDrag(const UiPointerData& e) override;
    void OnEndDrag(const UiPointerData& e) override;

    static void Describe(TypeBuilder<ScrollView>& t);

protected:
    void OnLateUpdate() override;
    void OnDisable() override;
    void OnCloned(const CloneMap& map) override;

private:
    float _offset = 0.0f;
    float _maxOffset = 0.0f; // from the last layout pass
    float _scale = 1.0f;
    float _velocity = 0.0f; // canvas units per second
    float _dragStartOffset = 0.0f;
    float _dragStartY = 0.0f;
    float _lastFrameOffset = 0.0f;
    bool _dragging = false;
};

} // namespace engine
