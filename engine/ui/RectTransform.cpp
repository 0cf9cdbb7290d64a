/*
 * Works out where a UI element sits and how it is turned, as two separate layers. Resolve and the
 * helpers that climb the parents give unturned rectangles in logical pixels, and the nearest
 * Canvas ends the climb with the whole screen. AffineOf climbs the same chain and combines the
 * turns and scales about each pivot. Nothing is cached, so a changed field counts from the next
 * query on. The setters run the same sums backwards, from a wanted place or size to offsets in
 * canvas units.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"

namespace engine {

UiAffine UiAffine::Inverse() const {
    if (identity) return *this;
    const float det = a * d - b * c;
    if (std::abs(det) < 1e-12f) return UiAffine{0, 0, 0, 0, 0, 0, false}; // collapsed: nothing maps back
    UiAffine r;
    // The flag has to be cleared by hand, because Apply ignores the coefficients while it is set.
    r.identity = false;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The shift is undone through the inverted linear part. Scale 2 with shift 10 inverts to scale
    // 0.5 with shift -5, which takes 30 back to 10.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

UiAffine UiAffine::operator*(const UiAffine& r) const {
    if (identity) return r;
    if (r.identity) return *this;
    UiAffine o;
    o.identity = false;
    o.a = a * r.a + c * r.b;
    o.b = b * r.a + d * r.b;
    o.c = a * r.c + c * r.d;
    o.d = b * r.c + d * r.d;
    // The right-hand shift passes through this map first: a shift of 5 under a scale of 2 becomes
    // 10.
    o.tx = a * r.tx + c * r.ty + tx;
    o.ty = b * r.tx + d * r.ty + ty;
    return o;
}

UiAffine UiAffine::AroundPivot(glm::vec2 p, float degrees, glm::vec2 scale) {
    if (degrees == 0.0f && scale == glm::vec2(1.0f)) return {};
    // Counter-clockwise on a y-down screen is a negative angle in its maths.
    const float rad = -glm::radians(degrees);
    const float cs = std::cos(rad), sn = std::sin(rad);
    UiAffine m;
    m.identity = false;
    m.a = cs * scale.x;
    m.b = sn * scale.x;
    m.c = -sn * scale.y;
    m.d = cs * scale.y;
    // The shift is chosen so the pivot maps to itself. For a pivot at 100 and scale 2 it is -100,
    // and 100 * 2 - 100 is 100 again.
    m.tx = p.x - (m.a * p.x + m.c * p.y);
    m.ty = p.y - (m.b * p.x + m.d * p.y);
    return m;
}

bool UiAffine::IsPlain(const Transform& t) {
    const glm::quat& q = t.LocalRotation();
    const glm::vec3& s = t.LocalScale();
    // Exact comparison, so even a tiny turn takes the full path. The z scale is ignored, as it has
    // no effect on the flat map.
    return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && s.x == 1.0f && s.y == 1.0f;
}

UiAffine UiAffine::OfTransform(const Transform& t, glm::vec2 pivot) {
    if (IsPlain(t)) return {};
    const glm::quat& q = t.LocalRotation();
    const glm::vec3& s = t.LocalScale();
    // A turn about z alone (the usual UI case) needs no full Euler decomposition.
    if (q.x == 0.0f && q.y == 0.0f) return AroundPivot(pivot, glm::degrees(2.0f * std::atan2(q.z, q.w)), {s.x, s.y});
    // Any other turn is drawn as seen from the front: the turned x and y axes flattened onto the
    // screen, so a turn about the vertical axis narrows the element like a coin flipping over.
    const glm::vec3 ax = q * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 ay = q * glm::vec3(0.0f, 1.0f, 0.0f);
    UiAffine m;
    m.identity = false;
    // A 60 degree turn about y leaves 0.5 here, halving the width; past 90 degrees it goes
    // negative and mirrors the element. The minus signs below convert from y up to y down.
    m.a = ax.x * s.x;
    m.b = -ax.y * s.x;
    m.c = -ay.x * s.y;
    m.d = ay.y * s.y;
    m.tx = pivot.x - (m.a * pivot.x + m.c * pivot.y);
    m.ty = pivot.y - (m.b * pivot.x + m.d * pivot.y);
    return m;
}

UiRect RectTransform::Resolve(const UiRect& parent, glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pivot,
                              glm::vec2 anchoredPosition, glm::vec2 sizeDelta, float scale) {
    const glm::vec2 ps = parent.Size();
    // For a parent from 0 to 400, anchors and pivot at 0.5, position 10, sizeDelta 100 and scale
    // 2, both anchors fall on 200. The size is 200 and the pivot point 220, so the result spans
    // 120 to 320.
    const glm::vec2 lo = parent.min + aMin * ps;
    const glm::vec2 hi = parent.min + aMax * ps;
    const glm::vec2 size = (hi - lo) + sizeDelta * scale;
    const glm::vec2 pivotPoint = lo + (hi - lo) * pivot + anchoredPosition * scale;
    const glm::vec2 min = pivotPoint - size * pivot;
    return {min, min + size};
}

namespace {

// The nearest canvas at or above `o`, live or not.
Canvas* CanvasOf(const Object* o) {
    for (; o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

UiRect RectOf(const Object& o, float scale) {
    // Tested first, so a canvas object's own RectTransform has no say. The climb ends here, which
    // is why one scale serves the whole chain.
    if (o.GetComponent<Canvas>()) return UiScreen::Rect();
    const Object* parent = o.Parent();
    const UiRect parentRect = parent ? RectOf(*parent, scale) : UiScreen::Rect();
    if (const auto* rt = o.GetComponent<RectTransform>()) return rt->ResolveIn(parentRect, scale);
    // An object without a RectTransform hands its parent's rectangle through unchanged.
    return parentRect;
}

float ScaleOf(const Object* o) {
    const Canvas* c = CanvasOf(o);
    return c ? c->Scale() : 1.0f;
}

UiAffine AffineOf(const Object& o, float scale) {
    UiAffine parent;
    // A canvas takes nothing from above, but its own turn and scale still apply below.
    if (!o.GetComponent<Canvas>())
        if (const Object* p = o.Parent()) parent = AffineOf(*p, scale);
    const Transform& t = o.GetTransform();
    // Returning here spares the climb for the rectangle, which is needed only to find a pivot.
    if (UiAffine::IsPlain(t)) return parent;
    const UiRect r = RectOf(o, scale);
    glm::vec2 pivot = r.Center();
    if (const auto* rt = o.GetComponent<RectTransform>()) pivot = r.min + r.Size() * rt->pivot;
    // The pivot is in unturned layout space, so the element's own turn must act first and its
    // ancestors' after it.
    return parent * UiAffine::OfTransform(t, pivot);
}

} // namespace

Canvas* RectTransform::GetCanvas() const {
    return CanvasOf(&GetObject());
}

float RectTransform::CanvasScale() const {
    return ScaleOf(&GetObject());
}

UiRect RectTransform::Rect() const {
    return RectOf(GetObject(), CanvasScale());
}

UiRect RectTransform::ParentRect() const {
    const Object& o = GetObject();
    if (o.GetComponent<Canvas>() || !o.Parent()) return UiScreen::Rect();
    return RectOf(*o.Parent(), CanvasScale());
}

void RectTransform::SetScreenPosition(glm::vec2 p) {
    const float scale = CanvasScale();
    const UiRect r = Rect();
    const glm::vec2 pivotPoint = r.min + r.Size() * pivot;
    // Only the missing distance is added: from a pivot at 300 to a point at 340 with scale 2, the
    // position grows by 20.
    anchoredPosition += (p - pivotPoint) / scale;
}

glm::vec2 RectTransform::AnchoredPositionFor(glm::vec2 min, const UiRect& parent, float scale) const {
    const glm::vec2 ps = parent.Size();
    const glm::vec2 lo = parent.min + anchorMin * ps;
    const glm::vec2 hi = parent.min + anchorMax * ps;
    const glm::vec2 size = SizeIn(parent, scale);
    // Resolve solved for the position. In its example, 120 + 100 - 200 leaves 20, and scale 2
    // makes that 10. The scale must not be zero; ApplyLayout returns early in that case.
    return (min + size * pivot - (lo + (hi - lo) * pivot)) / scale;
}

void RectTransform::SetSize(glm::vec2 size) {
    const float scale = CanvasScale();
    const UiRect parent = ParentRect();
    // The span is in logical pixels and size in canvas units, hence the division. For a size of
    // 150 stretched over a parent of 400 at scale 2, the result is -50.
    sizeDelta = size - (anchorMax - anchorMin) * parent.Size() / scale;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 p) const {
    // Rect is unturned, so the point is carried back into layout space instead of turning the
    // rectangle.
    return Rect().Contains(LocalToScreen().Inverse().Apply(p));
}

UiAffine RectTransform::LocalToScreen() const {
    return AffineOf(GetObject(), CanvasScale());
}

} // namespace engine
