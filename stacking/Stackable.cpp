/*
 * Carries one item through its pooled life: Build resets it on leaving the pool, Init makes it
 * pickable, and Remove returns it. In between, StackComponent drives the inward flight through the
 * same tween and pose fields that TweenRemove uses for the outward one, so an item has one flight
 * at a time.
 */
#include "stacking/Stackable.h"

#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "stacking/IStackableDatabase.h"

GS_REGISTER_TYPE(game::Stackable)

namespace game {

namespace {
constexpr float kLeaveSeconds = 0.3f;
}

void Stackable::Describe(engine::TypeBuilder<Stackable>& t) {
    t.Field("height", &Stackable::height).AtLeast(0);
}

void Stackable::Build(game::PrefabPool<Stackable>* pool, StackableId id) {
    // A flight left over from earlier use would go on moving the item and could remove it again.
    _tween.Clear();
    PrefabPool = pool;
    Id = id;
    Ready = false;
    if (auto* database = Locator::Resolve<IStackableDatabase>()) Weight = database->GetWeight(id);
    engine::Transform& t = GetTransform();
    t.SetLocalScale(glm::vec3(1.0f));
    t.SetLocalRotation(glm::quat(1, 0, 0, 0));
}

void Stackable::Init(const glm::vec3& posSrc) {
    GetTransform().SetPosition(posSrc);
    Ready = true;
}

void Stackable::Remove() {
    Ready = false;
    _tween.Clear();
    if (PrefabPool)
        PrefabPool->Remove(this);
    else
        GetObject().SetActive(false);
}

void Stackable::TweenRemove(const glm::vec3& posTo, float arcHeight) {
    _tween.Clear();
    _from = GetTransform().Position();
    _to = posTo;
    _arc = arcHeight;
    if (!_tween) _tween = EZ::Spawn();
    _tween.Tween(kLeaveSeconds, [self = engine::Ref<Stackable>(this)](EZData d) {
        Stackable& item = *self;
        const float p = d.Linear;
        engine::Transform& t = item.GetTransform();
        t.SetPosition(Helper::LerpParabolic(item._from, item._to, p * p, item._arc));
        // BackIn dips below 0 before rising to 1, so the scale first exceeds 1 and ends at 1 - 0.5
        // = 0.5. Build restores it to 1 on the next spawn.
        t.SetLocalScale(glm::vec3(1.0f - 0.5f * d.BackIn()));
        if (p >= 1.0f) item.Remove();
    });
}

} // namespace game
