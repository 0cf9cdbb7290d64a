/*
 * Switches a canvas and its group, scaler and ray caster on and off together. OnCreate has to run
 * before the first value: it fills the refs that OnValue uses and turns everything off, so a first
 * value of true is a real change.
 */
#include "reactive/VMCanvas.h"

#include "engine/core/Object.h"

GS_REGISTER_TYPE(game::VMCanvas)

namespace game {

void VMCanvas::Describe(engine::TypeBuilder<VMCanvas>& t) {
    t.Base<AViewModel<bool, engine::Canvas>>();
}

void VMCanvas::OnCreate() {
    engine::Object& o = GetObject();
    engine::CanvasGroup* group = o.GetComponent<engine::CanvasGroup>();
    if (!group) group = &o.AddComponent<engine::CanvasGroup>();
    _group = group;
    // These two may be missing and are not added, hence the null checks wherever they are used.
    _scaler = o.GetComponent<engine::CanvasScaler>();
    _raycaster = o.GetComponent<engine::UiRaycaster>();
    group->SetEnabled(false);
    if (engine::CanvasScaler* s = Scaler()) s->SetEnabled(false);
    if (engine::UiRaycaster* r = Raycaster()) r->SetEnabled(false);
    if (engine::Canvas* c = CanvasComponent()) c->SetEnabled(false);
}

void VMCanvas::OnValue(const bool& value) {
    engine::Canvas* canvas = CanvasComponent();
    // The canvas's state stands for the whole set: if it already equals the value, the other three
    // are not touched.
    if (!canvas || canvas->Enabled() == value) return;
    canvas->SetEnabled(value);
    if (engine::CanvasGroup* g = Group()) g->SetEnabled(value);
    if (engine::CanvasScaler* s = Scaler()) s->SetEnabled(value);
    if (engine::UiRaycaster* r = Raycaster()) r->SetEnabled(value);
}

} // namespace game
