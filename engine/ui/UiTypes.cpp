/*
 * Holds the process-wide screen size and scale in one static, built on first use.
 */
#include "engine/ui/UiTypes.h"

namespace engine {

namespace {
struct ScreenState {
    glm::vec2 size{720.0f, 1280.0f};
    float framebufferScale = 1.0f;
};
ScreenState& S() {
    static ScreenState s;
    return s;
}
} // namespace

void UiScreen::Set(glm::vec2 logicalSize, float framebufferScale) {
    // Clamped per axis: 0 x 600 is stored as 1 x 600.
    S().size = glm::max(logicalSize, glm::vec2(1.0f));
    // Zero, negative or NaN becomes 1, so the stored scale is always positive.
    S().framebufferScale = framebufferScale > 0.0f ? framebufferScale : 1.0f;
}
glm::vec2 UiScreen::Size() {
    return S().size;
}
float UiScreen::FramebufferScale() {
    return S().framebufferScale;
}
void UiScreen::Reset() {
    S() = ScreenState{};
}

} // namespace engine
