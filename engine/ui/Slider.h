#pragma once

#include "engine/core/Component.h"
#include "engine/core/Enum.h"
#include "engine/core/Ref.h"
#include "engine/ui/DelegateList.h"
#include "engine/ui/LayoutController.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiEventSystem.h"

namespace engine {

enum class SliderDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue chosen by pressing or dragging along the element. The fill
// rectangle stretches from the start to the value and the handle sits at the value (the slider
// drives their anchors); a press jumps to the pointer. Positions map over the handle's parent
// rectangle (the handle's slide area), or the slider's own rectangle without a handle.
class Slider : public AUiBehaviour,
               public IUiLayoutController,
               public IPointerDownHandler,
               public IDragHandler {
public:
    uint8_t Roles() const override { return UiRole::Controller; }
    IUiLayoutController* AsLayoutController() override { return this; }

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    float Value() const { return _value; }
    // Clamps (and rounds with wholeNumbers); raises OnValueChanged when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0 at minValue, 1 at maxValue.
    float NormalizedValue() const;
    void SetNormalizedValue(float t);
    // Called with the new value after each change, whether from a pointer or from SetValue.
    DelegateList<void(float)>& OnValueChanged() { return _onValueChanged; }

    void ApplyLayout(const UiRect& rect, float scale) override;
    void OnPointerDown(const UiPointerData& e) override;
    void OnDrag(const UiPointerData& e) override;

    // In data, "value" is set without an event, after the range.
    static void Describe(TypeBuilder<Slider>& t);

protected:
    void OnCloned(const CloneMap& map) override;

private:
    float Clamped(float v) const;
    void SetFromPointer(glm::vec2 logicalPoint);
    void UpdateVisuals();

    float _value = 0.0f;
    DelegateList<void(float)> _onValueChanged;
};

} // namespace engine

GS_ENUM_TRAITS(engine::SliderDirection, LeftToRight, RightToLeft, BottomToTop, TopToBottom);
