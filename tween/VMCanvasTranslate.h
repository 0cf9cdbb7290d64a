#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "engine/ui/RectTransform.h"
#include "reactive/VMCanvas.h"
#include "tween/EZ.h"

namespace game {

// A canvas whose panel (its first child) slides in from `offscreen` and fades in when shown, and
// slides out and fades when hidden, over 0.3 s; the panel takes no input while it moves. A value
// equal to the canvas's enabled state does nothing; a new value during a move finishes the move
// at once first.
class VMCanvasTranslate : public VMCanvas {
public:
    static constexpr float MoveSeconds = 0.3f;
    // The panel's anchored position while hidden [canvas units].
    glm::vec2 offscreen{0.0f, 1400.0f};

    static void Describe(engine::TypeBuilder<VMCanvasTranslate>& t);

protected:
    void OnValue(const bool& value) override;
    void OnDestroy() override;

private:
    engine::RectTransform* Window();

    engine::Transient<EZ> _ez;
    engine::Transient<engine::Ref<engine::RectTransform>> _window;
};

} // namespace game
