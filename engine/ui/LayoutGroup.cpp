/*
 * Lines up a group's active children along one axis, in two steps of a layout pass. BeforeResolve
 * sizes a fitting group from its children while its rectangle is still open, then ApplyLayout
 * places the children inside the final rectangle. Both measure through ChildSize, which makes a
 * nested fitting group size itself first, so measuring works down the tree. Lengths along the axis
 * are summed in logical pixels and turned back into canvas units when stored.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// The layout pass runs every frame over every child: found by role, without a cast per component.
RectTransform* RectOf(Object& o) {
    // The static_cast holds only while RectTransform alone reports the Rect role.
    for (const auto& c : o.Components())
        if (AUiBehaviour* ui = AUiBehaviour::Of(*c); ui && (ui->Roles() & UiRole::Rect))
            return static_cast<RectTransform*>(ui);
    return nullptr;
}

LayoutGroup* LayoutGroupOf(const Object& o) {
    // Other kinds of controller may report this role too, hence the dynamic_cast after the cheap
    // test.
    for (const auto& c : o.Components())
        if (AUiBehaviour* ui = AUiBehaviour::Of(*c); ui && (ui->Roles() & UiRole::Controller))
            if (auto* g = dynamic_cast<LayoutGroup*>(ui)) return g;
    return nullptr;
}

} // namespace

template <class F>
void LayoutGroup::ForEachChild(F&& f) const {
    for (const Transform* t : GetTransform().Children()) {
        Object& o = t->GetObject();
        // Skipped children are not counted either, so they leave no gap or extra spacing.
        if (!o.ActiveSelf()) continue;
        if (auto* rt = RectOf(o)) f(*rt);
    }
}

namespace {

float Start(const UiPadding& p, int axis) {
    return axis == 0 ? p.left : p.top;
}
float End(const UiPadding& p, int axis) {
    return axis == 0 ? p.right : p.bottom;
}

// A child that fits its own contents is measured after fitting. Sizes never depend on where a
// child sits: the places worked out from them must come out the same every pass.
glm::vec2 ChildSize(RectTransform& c, const UiRect& groupRect, float scale) {
    // This may rewrite the child's sizeDelta, so it has to come before SizeIn. A disabled group
    // keeps the size it has.
    if (auto* g = LayoutGroupOf(c.GetObject()); g && g->IsActiveAndEnabled() && g->fitToContents)
        g->BeforeResolve(groupRect, scale);
    return c.SizeIn(groupRect, scale);
}

} // namespace

float LayoutGroup::ContentLength(const UiRect& rect, float scale) {
    const int axis = direction == LayoutAxis::Vertical ? 1 : 0;
    // With padding 10 and 10, spacing 5, three children of 40 and scale 2, the sum is 40 + 240 +
    // 20 = 300.
    float total = (Start(padding, axis) + End(padding, axis)) * scale;
    int n = 0;
    ForEachChild([&](RectTransform& c) {
        total += ChildSize(c, rect, scale)[axis];
        ++n;
    });
    if (n > 1) total += spacing * scale * float(n - 1);
    return total;
}

void LayoutGroup::BeforeResolve(const UiRect& parentRect, float scale) {
    if (!fitToContents) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt || scale <= 0.0f) return;
    const int axis = direction == LayoutAxis::Vertical ? 1 : 0;
    const float length = ContentLength(rt->ResolveIn(parentRect, scale), scale);
    // sizeDelta holds only what exceeds the anchors' span. A length of 300 with anchors 0 to 0.5
    // in a parent of 400 leaves 100, which at scale 2 is stored as 50.
    const float span = (rt->anchorMax[axis] - rt->anchorMin[axis]) * parentRect.Size()[axis];
    rt->sizeDelta[axis] = (length - span) / scale;
}

void LayoutGroup::ApplyLayout(const UiRect& rect, float scale) {
    if (scale <= 0.0f) return;
    const int axis = direction == LayoutAxis::Vertical ? 1 : 0;
    const int cross = 1 - axis;
    const glm::vec2 padMin(padding.left * scale, padding.top * scale);
    const glm::vec2 padMax(padding.right * scale, padding.bottom * scale);
    const UiRect inner{rect.min + padMin, rect.max - padMax};
    const glm::vec2 frac = AnchorFraction(childAlignment);

    float total = 0.0f;
    int n = 0;
    ForEachChild([&](RectTransform& c) {
        if (stretchChildren) {
            // Stretch across inside the padding; these anchors keep following the group's size.
            const float p = c.pivot[cross];
            // With margins 10 and 20 and pivot 0.5, sizeDelta becomes -30 and the position -5. In
            // a group 200 wide at scale 1 the child then spans 10 to 180.
            const float a = Start(padding, cross), b = End(padding, cross);
            c.anchorMin[cross] = 0.0f;
            c.anchorMax[cross] = 1.0f;
            c.sizeDelta[cross] = -(a + b);
            c.anchoredPosition[cross] = a * (1.0f - p) - b * p;
        }
        // Measured after the cross fields are set, so a fitting child group resolves against its
        // new width or height.
        total += ChildSize(c, rect, scale)[axis];
        ++n;
    });
    if (n > 1) total += spacing * scale * float(n - 1);

    // With 300 inside, a total of 200 and a fraction of 0.5, the block starts 50 in. If the
    // children are too long the slack is negative, and they overflow by the same fraction.
    float pos = inner.min[axis] + (inner.Size()[axis] - total) * frac[axis];
    ForEachChild([&](RectTransform& c) {
        // Child groups were already fitted in the first loop, so the plain size is enough.
        const glm::vec2 size = c.SizeIn(rect, scale);
        glm::vec2 target{0.0f};
        target[axis] = pos;
        // A child whose own anchors stretch it across keeps its cross position; the zero left in
        // target is then computed with but not stored.
        const bool placeAcross = !stretchChildren && c.anchorMin[cross] == c.anchorMax[cross];
        if (placeAcross) target[cross] = inner.min[cross] + (inner.Size()[cross] - size[cross]) * frac[cross];
        const glm::vec2 placed = c.AnchoredPositionFor(target, rect, scale);
        c.anchoredPosition[axis] = placed[axis];
        if (placeAcross) c.anchoredPosition[cross] = placed[cross];
        pos += size[axis] + spacing * scale;
    });
}

} // namespace engine
