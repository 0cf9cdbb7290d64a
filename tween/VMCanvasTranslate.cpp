/*
 * Shows or hides a canvas with a tween that moves its first child and fades its group. OnValue
 * first enables what has to be visible during the move and runs out any steps still queued. It
 * then appends a moving step and a closing call that sets the final enabled states. Both steps
 * reach the view through a handle and look its parts up again on each call.
 */
#include "tween/VMCanvasTranslate.h"

#include <algorithm>

#include "engine/core/Object.h"

GS_REGISTER_TYPE(game::VMCanvasTranslate)

namespace game {

void VMCanvasTranslate::Describe(engine::TypeBuilder<VMCanvasTranslate>& t) {
    t.Base<VMCanvas>().Field("offscreen", &VMCanvasTranslate::offscreen);
}

engine::RectTransform* VMCanvasTranslate::Window() {
    // Looks the panel up on first use, and again if the stored reference has gone dead; without a
    // child the result is null.
    if (!_window.Get() && GetTransform().ChildCount() > 0)
        _window = GetTransform().GetChild(0)->GetObject().GetComponent<engine::RectTransform>();
    return _window.Get();
}

void VMCanvasTranslate::OnValue(const bool& value) {
    engine::Canvas* canvas = CanvasComponent();
    if (!canvas || canvas->Enabled() == value) return;
    canvas->SetEnabled(true);
    engine::CanvasGroup* group = Group();
    if (group) group->SetEnabled(true);
    if (engine::CanvasScaler* s = Scaler()) s->SetEnabled(true);
    if (engine::UiRaycaster* r = Raycaster()) r->SetEnabled(false);
    const float startAlpha = group ? group->alpha : 1.0f;
    const float endAlpha = value ? 1.0f : 0.0f;
    const glm::vec2 startPos = value ? offscreen : glm::vec2(0.0f);
    const glm::vec2 endPos = value ? glm::vec2(0.0f) : offscreen;
    _ez.Forward();
    // The handle is empty until the first change, and appending to an empty handle throws.
    if (!_ez) _ez = EZ::Spawn();
    const engine::Ref<VMCanvasTranslate> self(this);
    _ez.Tween(MoveSeconds,
              [self, startAlpha, endAlpha, startPos, endPos](EZData d) {
                  VMCanvasTranslate& v = *self;
                  // Hiding with the default offset, a quarter of the way through: BackInOut(0.25)
                  // = 0.15625, so y = 1400 * 0.15625 = 218.75.
                  if (engine::RectTransform* w = v.Window())
                      w->anchoredPosition = startPos + (endPos - startPos) * d.BackInOut();
                  if (engine::CanvasGroup* g = v.Group())
                      g->alpha = startAlpha + (endAlpha - startAlpha) * std::clamp(d.Linear, 0.0f, 1.0f);
              })
        .Call([self, value, endPos](EZData) {
            VMCanvasTranslate& v = *self;
            if (engine::RectTransform* w = v.Window()) w->anchoredPosition = endPos;
            if (engine::Canvas* c = v.CanvasComponent()) c->SetEnabled(value);
            if (engine::CanvasGroup* g = v.Group()) {
                g->SetEnabled(value);
                g->alpha = value ? 1.0f : 0.0f;
            }
            // Input was switched off for the move and comes back only when the canvas ends up
            // shown.
            if (engine::UiRaycaster* r = v.Raycaster()) r->SetEnabled(value);
            if (engine::CanvasScaler* s = v.Scaler()) s->SetEnabled(value);
        });
}

void VMCanvasTranslate::OnDestroy() {
    _ez.Clear();
}

} // namespace game
