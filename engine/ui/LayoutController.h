#pragma once

#include "engine/ui/UiTypes.h"

namespace engine {

// A component that places other elements (its children's driven fields) each layout pass: before
// every draw and before every pointer event is routed. It runs once its own element's rectangle is
// known and before its children's rectangles are resolved; only while enabled.
class IUiLayoutController {
public:
    virtual ~IUiLayoutController() = default;
    // [in] rect   the element's rectangle, logical pixels
    // [in] scale  logical pixels per canvas unit
    virtual void ApplyLayout(const UiRect& rect, float scale) = 0;
    // Before the element's own rectangle is resolved: a controller that sizes its own element
    // (to fit its contents) changes the element's fields here.
    // [in] parentRect  the parent element's rectangle, logical pixels
    virtual void BeforeResolve(const UiRect& parentRect, float scale) {}
};

} // namespace engine
