/*
 * Turns an image's rectangle, tint and fill settings into mesh triangles, and reports when its
 * colours or settings differ from those last seen.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/ui/detail/UiMesh.h"

namespace engine {

void Image::Populate(UiMesh& mesh, const UiRect& rect, float scale) const {
    const Color tint = color * RendererColor();
    if (tint.a <= 0.0f) return; // an invisible hit area
    UiRect r = rect;
    if (preserveAspect) {
        // A 200 by 100 rectangle gives a side of 100, spanning 50 to 150 across.
        const float side = std::min(r.Width(), r.Height());
        r = UiRect::FromPosSize(r.Center() - glm::vec2(side * 0.5f), glm::vec2(side));
    }
    const UiFillClip fill = UiFillClip::Make(fillMethod, fillAmount, fillOrigin, fillClockwise, r);
    if (fill.empty) return;
    mesh.SetFill(&fill);
    mesh.AddSprite(sprite.get(), r, tint);
    // The mesh was given the address of a local, so it must be cleared before returning.
    mesh.SetFill(nullptr);
}

bool Image::TakeContentChange() {
    // Taken before the comparison so the colours are remembered even when the look differs too;
    // otherwise the next call would report them again.
    const bool colors = TakeColorChange();
    Look& b = _built;
    if (b.sprite == sprite && b.fillMethod == fillMethod && b.fillAmount == fillAmount &&
        b.fillOrigin == fillOrigin && b.fillClockwise == fillClockwise && b.preserveAspect == preserveAspect)
        return colors;
    b.sprite = sprite;
    b.fillMethod = fillMethod;
    b.fillAmount = fillAmount;
    b.fillOrigin = fillOrigin;
    b.fillClockwise = fillClockwise;
    b.preserveAspect = preserveAspect;
    return true;
}

} // namespace engine
