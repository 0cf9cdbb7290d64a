#include "engine/ui/detail/UiTree.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutController.h"
#include "engine/ui/ScrollView.h"

namespace engine {

namespace {

UiRect Bounds(const UiAffine& m, const UiRect& r) {
    if (m.identity) return r;
    const glm::vec2 p[4] = {m.Apply(r.min), m.Apply({r.max.x, r.min.y}), m.Apply(r.max),
                            m.Apply({r.min.x, r.max.y})};
    UiRect b{p[0], p[0]};
    for (const glm::vec2& q : p) {
        b.min = glm::min(b.min, q);
        b.max = glm::max(b.max, q);
    }
    return b;
}

} // namespace

UiTree& UiTree::Shared() {
    static UiTree tree;
    return tree;
}

void UiTree::Build() {
    _nodes.clear();
    _canvases.clear();
    for (Canvas* c : Canvas::Registry())
        if (c->IsActiveAndEnabled()) _canvases.push_back({c, false});
    std::stable_sort(_canvases.begin(), _canvases.end(), [](const UiCanvasEntry& a, const UiCanvasEntry& b) {
        if (a.canvas->sortOrder != b.canvas->sortOrder) return a.canvas->sortOrder < b.canvas->sortOrder;
        return a.canvas->EnableSerial() < b.canvas->EnableSerial();
    });
    const UiRect screen = UiScreen::Rect();
    for (size_t i = 0; i < _canvases.size(); ++i) {
        Canvas& canvas = *_canvases[i].canvas;
        Object& root = canvas.GetObject();
        if (const auto* rc = root.GetComponent<UiRaycaster>())
            _canvases[i].raycasts = rc->IsActiveAndEnabled();
        // A canvas inside another keeps the groups above it.
        Group g;
        for (const Object* o = root.Parent(); o; o = o->Parent())
            if (const auto* cg = o->GetComponent<CanvasGroup>(); cg && cg->IsActiveAndEnabled()) {
                g.alpha *= cg->alpha;
                g.blocks = g.blocks && cg->blocksRaycasts;
                g.interactable = g.interactable && cg->interactable;
            }
        Visit(root, screen, UiAffine{}, screen, g, canvas.Scale(), true, uint16_t(i));
    }
}

void UiTree::Visit(Object& o, const UiRect& parentRect, const UiAffine& parentToScreen, const UiRect& clip,
                   Group g, float scale, bool canvasRoot, uint16_t canvas) {
    if (!o.ActiveInHierarchy()) return;
    RectTransform* rt = nullptr;
    const ScrollView* scroll = nullptr;
    bool raycastTarget = false;
    for (const auto& c : o.Components()) {
        Component* comp = c.get();
        if (!canvasRoot)
            if (auto* cv = dynamic_cast<Canvas*>(comp); cv && cv->IsActiveAndEnabled())
                return; // a tree of its own
        if (auto* cg = dynamic_cast<CanvasGroup*>(comp); cg && cg->IsActiveAndEnabled()) {
            g.alpha *= std::clamp(cg->alpha, 0.0f, 1.0f);
            g.blocks = g.blocks && cg->blocksRaycasts;
            g.interactable = g.interactable && cg->interactable;
        }
        if (!rt) rt = dynamic_cast<RectTransform*>(comp);
        if (!scroll) scroll = dynamic_cast<const ScrollView*>(comp);
        if (auto* gr = dynamic_cast<AGraphic*>(comp); gr && gr->IsActiveAndEnabled() && gr->raycastTarget)
            raycastTarget = true;
    }
    if (g.alpha <= 0.0f) return;

    // A canvas is the screen, whatever its own rectangle says.
    if (canvasRoot) rt = nullptr;
    if (rt)
        for (const auto& c : o.Components())
            if (auto* lc = dynamic_cast<IUiLayoutController*>(c.get()); lc && c->IsActiveAndEnabled())
                lc->BeforeResolve(parentRect, scale);
    const UiRect rect = rt ? rt->ResolveIn(parentRect, scale) : parentRect;
    for (const auto& c : o.Components())
        if (auto* lc = dynamic_cast<IUiLayoutController*>(c.get()); lc && c->IsActiveAndEnabled())
            lc->ApplyLayout(rect, scale);

    UiAffine toScreen = parentToScreen;
    const Transform& t = o.GetTransform();
    const glm::vec3 s = t.LocalScale();
    if (!canvasRoot) {
        const float angle = t.LocalEulerAngles().z;
        if (std::abs(angle) >= 1e-4f || s.x != 1.0f || s.y != 1.0f) {
            const glm::vec2 pivot = rt ? rect.min + rect.Size() * rt->pivot : rect.Center();
            toScreen = parentToScreen * UiAffine::AroundPivot(pivot, angle, {s.x, s.y});
        }
    }

    UiNode node;
    node.object = &o;
    node.rect = rect;
    node.toScreen = toScreen;
    node.clip = clip;
    node.alpha = g.alpha;
    node.scale = scale;
    node.blocks = g.blocks;
    node.interactable = g.interactable;
    node.raycastTarget = raycastTarget;
    node.clipped = clip != UiScreen::Rect();
    node.canvas = canvas;
    _nodes.push_back(node);

    UiRect childClip = clip;
    if (scroll && scroll->clip) childClip = clip.Intersect(Bounds(toScreen, rect));
    for (const Transform* child : t.Children())
        Visit(child->GetObject(), rect, toScreen, childClip, g, scale, false, canvas);
}

const UiNode* UiTree::HitTest(glm::vec2 p) const {
    for (size_t i = _nodes.size(); i-- > 0;) {
        const UiNode& n = _nodes[i];
        if (!n.raycastTarget || !n.blocks || !_canvases[n.canvas].raycasts) continue;
        if (!n.clip.Contains(p)) continue;
        if (n.rect.Contains(n.toScreen.Inverse().Apply(p))) return &n;
    }
    return nullptr;
}

} // namespace engine
