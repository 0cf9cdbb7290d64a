/*
 * Compares a graphic's two colours with the remembered pair, and on any difference stores the
 * current pair and reports it.
 */
#include "engine/ui/Graphic.h"

namespace engine {

bool AGraphic::TakeColorChange() {
    const glm::vec4& built = _builtColor;
    const glm::vec4& builtRenderer = _builtRendererColor;
    if (built == color && builtRenderer == _rendererColor) return false;
    _builtColor = color;
    _builtRendererColor = _rendererColor;
    return true;
}

} // namespace engine
