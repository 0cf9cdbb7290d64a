#pragma once

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class UiMesh;

// Base of everything a UI element draws (images, texts). One element may carry several; they draw
// in component order. A disabled graphic draws nothing and is not hit.
class AGraphic : public AUiBehaviour {
public:
    uint8_t Roles() const override { return UiRole::Graphic; }
    Color color{1.0f};
    // The element catches pointers (and hides what is behind it from them).
    bool raycastTarget = true;

    // A second colour multiplied in, apart from `color`, so press feedback and the values views
    // set do not overwrite each other (the canvas renderer's colour).
    const Color& RendererColor() const { return _rendererColor; }
    void SetRendererColor(const Color& c) { _rendererColor = c; }

    static void Describe(TypeBuilder<AGraphic>& t);

    // Adds the graphic's triangles for its rectangle. [in] scale  logical pixels per canvas unit
    virtual void Populate(UiMesh& mesh, const UiRect& rect, float scale) const = 0;

private:
    Color _rendererColor{1.0f};
};

} // namespace engine
