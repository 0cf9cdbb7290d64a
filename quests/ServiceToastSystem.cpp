/*
 * Shows short floating texts and closes the welcome overlay. Emit takes a label from the pool,
 * sets it up completely and hands it to a tween chain, whose last step returns the label and
 * lowers the count of showing toasts. The welcome screen is independent of this: it polls the
 * input in the pre-update pass and destroys its object.
 */
#include "quests/ServiceToastSystem.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "foundation/PrefabPool.h"
#include "stacking/ICamera.h"
#include "tween/EZ.h"

GS_REGISTER_TYPE(game::ServiceToastSystem)
GS_REGISTER_TYPE(game::ModelWelcomeScreen)

namespace game {

void ServiceToastSystem::Describe(engine::TypeBuilder<ServiceToastSystem>& t) {
    t.Field("prefab", &ServiceToastSystem::prefab);
}

void ServiceToastSystem::OnCreate() {
    Locator::Single<IToastSystem>().Attach(this);
    if (engine::WorldText* p = prefab.Get()) PrefabPool<engine::WorldText>::Instance(*p);
}

void ServiceToastSystem::OnDestroy() {
    Locator::Single<IToastSystem>().Detach(this);
}

void ServiceToastSystem::Emit(const glm::vec3& position, std::string_view text, const engine::Color& color,
                              float size) {
    engine::WorldText* tpl = prefab.Get();
    if (!tpl) return;
    auto& pool = PrefabPool<engine::WorldText>::Instance(*tpl);
    engine::WorldText& label = pool.Spawn();
    const glm::vec3 from = position;
    const glm::vec3 to = position + glm::vec3(0.0f, 1.0f, 0.0f);
    const engine::Color end = color;
    // Same colour with zero alpha, so blending between start and end changes only the opacity. For
    // an alpha of 0.8, the halfway blend is 0.4.
    const engine::Color start(color.r, color.g, color.b, 0.0f);
    label.GetTransform().SetPosition(from);
    // The label takes the camera's rotation once, here; it does not follow later camera turns.
    if (ICamera* camera = Locator::Resolve<ICamera>())
        label.GetTransform().SetRotation(camera->Transform().Rotation());
    label.text.assign(text);
    label.size = size;
    label.color = start;
    _showing = _showing + 1;
    const engine::Ref<engine::WorldText> ref(&label);
    const engine::Ref<ServiceToastSystem> self(this);
    EZ::Spawn()
        .Tween(RiseSeconds,
               [ref, from, to, start, end](EZData d) {
                   engine::WorldText& l = *ref;
                   // The blend is clamped to keep the colour in range, while the BackOut factor
                   // below is left free to pass 1, which makes the overshoot.
                   l.color = start + (end - start) * std::clamp(d.QuintOut(), 0.0f, 1.0f);
                   l.GetTransform().SetPosition(from + (to - from) * d.BackOut());
               })
        .Delay(StaySeconds)
        .Tween(FadeSeconds,
               [ref, start, end](EZData d) {
                   ref->color = start + (end - start) * std::clamp(1.0f - d.Linear, 0.0f, 1.0f);
               })
        .Call([ref, self, tpl = engine::Ref<engine::WorldText>(tpl)](EZData) {
            // The toast can outlive the system, so the count is touched only if the system still
            // exists. The captured template, not the prefab field, picks the pool, so the label
            // returns to the one it came from.
            if (ServiceToastSystem* s = self.Get()) s->_showing = s->_showing - 1;
            if (ref && tpl) PrefabPool<engine::WorldText>::Instance(*tpl).Remove(ref.Get());
        });
}

void ModelWelcomeScreen::OnCreate() {
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&ModelWelcomeScreen::Tick>(this), _tick);
}

void ModelWelcomeScreen::OnDestroy() {
    _tick.Reset();
}

void ModelWelcomeScreen::Tick() {
    if (!engine::Input::AnyKey()) return;
    // Unsubscribing first ensures that no later Tick asks for a second Destroy.
    _tick.Reset();
    GetWorld().Destroy(GetObject());
}

} // namespace game
