#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {

class IUiLayoutController;

// What a UI component is to the layout and draw passes (bits of Roles()).
namespace UiRole {
constexpr uint8_t Rect = 1, Canvas = 2, Group = 4, Graphic = 8, Scroll = 16, Controller = 32;
}

// Base of the UI components the layout and draw passes look at. Those passes visit every
// component of every UI object each frame; asking each component once for its roles is much
// cheaper than trying a cast to every UI type.
class AUiBehaviour : public Component {
public:
    virtual uint8_t Roles() const = 0;
    virtual IUiLayoutController* AsLayoutController() { return nullptr; }

    // `c` as a UI behaviour, or null. A cached check per dynamic type: no cast per call.
    static AUiBehaviour* Of(Component& c);
};

} // namespace engine
