// Scene fields of the UI components.
#include "engine/reflect/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

// UiRaycaster is listed although it has no Describe, since the class is empty. AGraphic is the
// reverse: described below but not registered here, because Image and Text take in its fields
// through Base.
GS_REGISTER_TYPE(engine::Canvas)
GS_REGISTER_TYPE(engine::CanvasGroup)
GS_REGISTER_TYPE(engine::CanvasScaler)
GS_REGISTER_TYPE(engine::UiRaycaster)
GS_REGISTER_TYPE(engine::RectTransform)
GS_REGISTER_TYPE(engine::Image)
GS_REGISTER_TYPE(engine::Text)
GS_REGISTER_TYPE(engine::Slider)
GS_REGISTER_TYPE(engine::LayoutGroup)
GS_REGISTER_TYPE(engine::ScrollView)

namespace engine {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    // The enable serial is left out because OnEnable assigns a fresh one each time.
    t.Field("sortOrder", &Canvas::sortOrder);
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    // Between qualifies the field named just before it, so it has to stay directly behind alpha; a
    // field inserted between them would take the range instead.
    t.Field("alpha", &CanvasGroup::alpha)
        .Between(0, 1)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

void CanvasScaler::Describe(TypeBuilder<CanvasScaler>& t) {
    // No range is declared for the match value; ScaleFor clamps it to 0..1 when used, and answers
    // 1 if either reference side is zero or negative.
    t.Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    // The strings are the keys used in scenes. A member can be renamed freely, but changing its
    // string cuts off scenes that use the old key.
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

void AGraphic::Describe(TypeBuilder<AGraphic>& t) {
    // Image and Text both inherit these two entries, so a key added or changed here affects both.
    t.Field("color", &AGraphic::color).Field("raycastTarget", &AGraphic::raycastTarget);
}

void Image::Describe(TypeBuilder<Image>& t) {
    // The range here belongs to fillAmount alone. The inherited graphic fields come from Base and
    // must not be listed again.
    t.Base<AGraphic>()
        .Field("sprite", &Image::sprite)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Between(0, 1)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect);
}

void Text::Describe(TypeBuilder<Text>& t) {
    t.Base<AGraphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("bold", &Text::bold)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("bestFit", &Text::bestFit)
        .Field("minFontSize", &Text::minFontSize);
}

void Slider::Describe(TypeBuilder<Slider>& t) {
    // The value is bound through a getter and a setter, not a member pointer, so writing it runs
    // SetValueWithoutNotify. It stands last: if fields are applied in the order listed, the limits
    // and wholeNumbers are in place before the value arrives.
    t.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("interactable", &Slider::interactable)
        .Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field<&Slider::Value, &Slider::SetValueWithoutNotify>("value");
}

void UiPadding::Describe(TypeBuilder<UiPadding>& t) {
    // Each side has its own key, so the four can be given different amounts.
    t.Field("left", &UiPadding::left)
        .Field("right", &UiPadding::right)
        .Field("top", &UiPadding::top)
        .Field("bottom", &UiPadding::bottom);
}

void LayoutGroup::Describe(TypeBuilder<LayoutGroup>& t) {
    t.Field("direction", &LayoutGroup::direction)
        .Field("spacing", &LayoutGroup::spacing)
        .Field("padding", &LayoutGroup::padding)
        .Field("childAlignment", &LayoutGroup::childAlignment)
        .Field("stretchChildren", &LayoutGroup::stretchChildren)
        .Field("fitToContents", &LayoutGroup::fitToContents);
}

void ScrollView::Describe(TypeBuilder<ScrollView>& t) {
    // These bind straight to members, so unlike the slider's value they name no setter to run when
    // one is written.
    t.Field("content", &ScrollView::content)
        .Field("clip", &ScrollView::clip)
        .Field("inertia", &ScrollView::inertia)
        .Field("decelerationRate", &ScrollView::decelerationRate);
}

} // namespace engine
