/*
 * Rebuilds a flat list of UI elements from the enabled canvases and finds the one under a pointer.
 * Build sorts the canvases and starts one recursive Visit on each, which passes rectangle,
 * transform, clip and group state down and appends a node before going into the children. That
 * order is the drawing order, so HitTest reads the list from its end. A node refers to its canvas
 * by index, so the node and canvas lists belong together and are refilled together.
 */
#include "engine/ui/detail/UiTree.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutController.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiBehaviour.h"

namespace engine {

namespace {

// Takes the smallest upright rectangle around the four transformed corners. A 2 by 2 square
// centred on the origin and turned by 45 degrees gives about -1.41 to 1.41 on both axes, so the
// result can be larger than the shape.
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
    return World::Current().System<UiTree>();
}

void UiTree::Build() {
    _nodes.clear();
    _canvases.clear();
    for (Canvas* c : Canvas::Registry())
        if (c->IsActiveAndEnabled()) _canvases.push_back({c, false});
    // Serials are unique, so the order is total; std::sort needs no buffer (stable_sort does).
    std::sort(_canvases.begin(), _canvases.end(), [](const UiCanvasEntry& a, const UiCanvasEntry& b) {
        if (a.canvas->sortOrder != b.canvas->sortOrder) return a.canvas->sortOrder < b.canvas->sortOrder;
        return a.canvas->EnableSerial() < b.canvas->EnableSerial();
    });
    const UiRect screen = UiScreen::Rect();
    for (size_t i = 0; i < _canvases.size(); ++i) {
        Canvas& canvas = *_canvases[i].canvas;
        Object& root = canvas.GetObject();
        // Without an enabled UiRaycaster on the canvas object itself the entry keeps raycasts
        // false: its nodes are still listed, but HitTest passes over them.
        if (const auto* rc = root.GetComponent<UiRaycaster>())
            _canvases[i].raycasts = rc->IsActiveAndEnabled();
        // A canvas inside another keeps the groups above it.
        Group g;
        // Starts at the parent because Visit applies the root's own group; starting at the root
        // would count that one twice.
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
    // Layout controllers of this object; an object rarely has more than one.
    IUiLayoutController* controllers[4];
    int controllerCount = 0;
    for (const auto& c : o.Components()) {
        AUiBehaviour* ui = AUiBehaviour::Of(*c);
        if (!ui) continue;
        const uint8_t roles = ui->Roles();
        const bool on = ui->IsActiveAndEnabled();
        // This returns before a node is added, because Build visits the nested canvas from its own
        // entry. A disabled nested canvas is walked as an ordinary child.
        if ((roles & UiRole::Canvas) && on && !canvasRoot) return; // a tree of its own
        if ((roles & UiRole::Group) && on) {
            const auto* cg = static_cast<const CanvasGroup*>(ui);
            // The group is passed by value, so this reaches the descendants but not the siblings.
            // A group of 0.5 inside another of 0.5 gives 0.25.
            g.alpha *= std::clamp(cg->alpha, 0.0f, 1.0f);
            g.blocks = g.blocks && cg->blocksRaycasts;
            g.interactable = g.interactable && cg->interactable;
        }
        if ((roles & UiRole::Rect) && !rt) rt = static_cast<RectTransform*>(ui);
        if ((roles & UiRole::Scroll) && !scroll) scroll = static_cast<const ScrollView*>(ui);
        if ((roles & UiRole::Graphic) && on && static_cast<const AGraphic*>(ui)->raycastTarget)
            raycastTarget = true;
        if ((roles & UiRole::Controller) && on && controllerCount < 4)
            if (IUiLayoutController* lc = ui->AsLayoutController()) controllers[controllerCount++] = lc;
    }
    // Alpha is only multiplied on the way down, so no descendant could become visible again; the
    // whole branch gets neither layout nor nodes.
    if (g.alpha <= 0.0f) return;

    // A canvas is the screen, whatever its own rectangle says.
    if (canvasRoot) rt = nullptr;
    // BeforeResolve gets the parent's rectangle, as this object's own is not known yet.
    // ApplyLayout gets the resolved one, and runs before the children are visited and resolve
    // theirs.
    if (rt)
        for (int i = 0; i < controllerCount; ++i)
            controllers[i]->BeforeResolve(parentRect, scale);
    const UiRect rect = rt ? rt->ResolveIn(parentRect, scale) : parentRect;
    for (int i = 0; i < controllerCount; ++i)
        controllers[i]->ApplyLayout(rect, scale);

    UiAffine toScreen = parentToScreen;
    const Transform& t = o.GetTransform();
    // The transform turns and scales about the pivot in layout space: a rectangle from (100, 50)
    // of size (200, 100) with pivot (0.5, 0.5) uses (200, 100). An object without a RectTransform
    // uses the centre of the inherited rectangle.
    if (!canvasRoot && !UiAffine::IsPlain(t))
        toScreen = parentToScreen *
                   UiAffine::OfTransform(t, rt ? rect.min + rect.Size() * rt->pivot : rect.Center());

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
    // Only the children get the narrower clip; the scroll view's own node keeps the one it was
    // given. Intersecting means a nested scroll view can never show more than the outer one.
    if (scroll && scroll->clip) childClip = clip.Intersect(Bounds(toScreen, rect));
    for (const Transform* child : t.Children())
        Visit(child->GetObject(), rect, toScreen, childClip, g, scale, false, canvas);
}

// The returned pointer leads into the node list, so it is good only until the next Build.
const UiNode* UiTree::HitTest(glm::vec2 p) const {
    for (size_t i = _nodes.size(); i-- > 0;) {
        const UiNode& n = _nodes[i];
        if (!n.raycastTarget || !n.blocks || !_canvases[n.canvas].raycasts) continue;
        if (!n.clip.Contains(p)) continue;
        // The clip is in screen space and takes the point as it is; the rectangle is in layout
        // space, so the point goes back through the inverse.
        if (n.rect.Contains(n.toScreen.Inverse().Apply(p))) return &n;
    }
    return nullptr;
}

} // namespace engine
