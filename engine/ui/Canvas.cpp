/*
 * Keeps the shared list of enabled canvases in enabling order, stamps each with a growing serial,
 * and finds a canvas's scale by climbing to the nearest canvas object that has a scaler.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/ui/UiTypes.h"

namespace engine {

namespace {
std::vector<Canvas*>& Canvases() {
    static std::vector<Canvas*> list;
    return list;
}
uint64_t g_nextSerial = 1;
} // namespace

const std::vector<Canvas*>& Canvas::Registry() {
    return Canvases();
}

void Canvas::OnEnable() {
    _serial = g_nextSerial++;
    auto& list = Canvases();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Canvas::OnDisable() {
    auto& list = Canvases();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

float Canvas::Scale() const {
    // The nearest match wins and scales are not multiplied; a scaler on an object without a canvas
    // is passed over.
    for (const Object* o = &GetObject(); o; o = o->Parent())
        if (const auto* s = o->GetComponent<CanvasScaler>(); s && o->GetComponent<Canvas>())
            return s->ScaleFor(UiScreen::Size());
    return 1.0f;
}

float CanvasScaler::ScaleFor(glm::vec2 screen) const {
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f ||
        screen.y <= 0.0f)
        return 1.0f;
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blend in log space, so matching halfway between a wide and a tall screen stays fair.
    const float lw = std::log2(screen.x / referenceResolution.x);
    const float lh = std::log2(screen.y / referenceResolution.y);
    // With a 720 x 1280 reference, a 1440 x 640 screen gives lw = 1 and lh = -1; m = 0.5 yields
    // 2^0 = 1, where averaging 2 and 0.5 would give 1.25.
    return std::exp2(lw + (lh - lw) * m);
}

} // namespace engine
