#pragma once

#include "engine/core/Component.h"
#include "engine/core/Enum.h"
#include "engine/ui/LayoutController.h"
#include "engine/ui/UiBehaviour.h"

namespace engine {

class RectTransform;

enum class LayoutAxis : uint8_t { Horizontal, Vertical };

// Inner margins, canvas units.
struct UiPadding {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    static void Describe(TypeBuilder<UiPadding>& t);
};

// Places the active children that have a RectTransform in a row or a column, in sibling order,
// keeping each child's own size. It drives the children's anchoredPosition (and, with
// stretchChildren, their anchors and sizeDelta across the axis); while disabled the children stay
// where it last put them.
class LayoutGroup : public AUiBehaviour, public IUiLayoutController {
public:
    uint8_t Roles() const override { return UiRole::Controller; }
    IUiLayoutController* AsLayoutController() override { return this; }

    LayoutAxis direction = LayoutAxis::Vertical;
    float spacing = 0.0f; // canvas units between neighbours
    UiPadding padding;
    // Where the block of children sits along the axis, and where each child sits across it.
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    // Children fill the group across the axis, inside the padding.
    bool stretchChildren = false;
    // The group's own size along the axis follows its children (for a scroll view's content).
    bool fitToContents = false;

    void ApplyLayout(const UiRect& rect, float scale) override;
    void BeforeResolve(const UiRect& parentRect, float scale) override;

    // The length along the axis the children need with padding and spacing, logical pixels, for
    // the group laid out in `rect`.
    float ContentLength(const UiRect& rect, float scale);

    static void Describe(TypeBuilder<LayoutGroup>& t);

private:
    template <class F>
    void ForEachChild(F&& f) const;
};

} // namespace engine

GS_ENUM_TRAITS(engine::LayoutAxis, Horizontal, Vertical);
