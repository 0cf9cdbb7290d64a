#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transient.h"
#include "engine/render/ShapeGeometry.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"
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

    // Whether anything Populate reads, apart from the rectangle and scale, differs from the last
    // call; remembers what it saw. Fields are compared, so setting a value it already has changes
    // nothing.
    virtual bool TakeContentChange() = 0;

protected:
    // The colours, as part of TakeContentChange.
    bool TakeColorChange();

private:
    friend class UiSystem;

    // Where and how the kept triangles were built; they are built again when any of it differs.
    struct BuiltFor {
        UiRect rect;
        UiAffine toScreen;
        float alpha = 0.0f;
        float scale = 0.0f;
        float fringe = 0.0f;
        uint32_t atlas = 0;
        bool valid = false;
        bool operator==(const BuiltFor& o) const {
            const UiAffine &a = toScreen, &b = o.toScreen;
            return valid == o.valid && rect == o.rect && alpha == o.alpha && scale == o.scale &&
                   fringe == o.fringe && atlas == o.atlas && a.identity == b.identity && a.a == b.a &&
                   a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
        }
    };

    Color _rendererColor{1.0f};
    Transient<Color> _builtColor;
    Transient<Color> _builtRendererColor;
    Transient<BuiltFor> _builtFor;
    Transient<ShapeGeometry> _geometry;
};

} // namespace engine
