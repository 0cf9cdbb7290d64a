/*
 * Leads the player with lines along the floor and with hovering pointers. Add and AddPointer take
 * objects from pools and record them by target; Remove and RemovePointer drop the record and hand
 * the object back. After late update, Tick poses what is recorded and releases what has lost its
 * target. Lines start at the anchor object, whereas pointers depend on the player's distance to
 * the target.
 */
#include "quests/ServiceArrowSystem.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "foundation/PrefabPool.h"
#include "stacking/IPlayer.h"

GS_REGISTER_TYPE(game::ServiceArrowSystem)

namespace game {

void ServiceArrowSystem::Describe(engine::TypeBuilder<ServiceArrowSystem>& t) {
    t.Field("vOffset", &ServiceArrowSystem::vOffset)
        .Field("compassDistance", &ServiceArrowSystem::compassDistance)
        .AtLeast(0)
        .Field("movePointerSpeed", &ServiceArrowSystem::movePointerSpeed)
        .AtLeast(0)
        .Field("arrowPrefab", &ServiceArrowSystem::arrowPrefab)
        .Field("tutorPointer", &ServiceArrowSystem::tutorPointer);
}

void ServiceArrowSystem::OnCreate() {
    Locator::Single<IArrowSystem>().Attach(this);
    // The pools are made now, so the first quest's arrows cost no pool set-up.
    if (engine::LineRenderer* a = arrowPrefab.Get()) PrefabPool<engine::LineRenderer>::Instance(*a);
    if (TutorPointer* p = tutorPointer.Get()) PrefabPool<TutorPointer>::Instance(*p);
    LoopUtil::SubscribePostLateUpdate(engine::Action::Bind<&ServiceArrowSystem::Tick>(this), _tick);
}

void ServiceArrowSystem::OnDestroy() {
    // Stopped first, so no tick can run over the maps while they are being emptied.
    _tick.Reset();
    Locator::Single<IArrowSystem>().Detach(this);
    // The pools outlive the level: arrows and pointers still out would stay drawn, frozen, in
    // the next one.
    if (engine::LineRenderer* a = arrowPrefab.Get()) {
        auto& pool = PrefabPool<engine::LineRenderer>::Instance(*a);
        for (const auto& [target, line] : _data)
            if (engine::LineRenderer* l = line.Get()) pool.Remove(l);
    }
    if (TutorPointer* p = tutorPointer.Get()) {
        auto& pool = PrefabPool<TutorPointer>::Instance(*p);
        for (const auto& [target, pointer] : _pointerData)
            if (TutorPointer* tp = pointer.Get()) pool.Remove(tp);
    }
    _data.clear();
    _pointerData.clear();
}

void ServiceArrowSystem::Add(TargetList targets) {
    engine::LineRenderer* prefab = arrowPrefab.Get();
    if (!prefab) return;
    for (const engine::Ref<engine::Object>& target : targets) {
        // Null targets are skipped, and a target that already has a line keeps it, so adding the
        // same list twice takes no second line from the pool.
        if (!target || _data.contains(target)) continue;
        engine::LineRenderer& line = PrefabPool<engine::LineRenderer>::Instance(*prefab).Spawn();
        // A pooled line may carry the state of its last use, so scale and point count are set
        // again.
        line.GetTransform().SetLocalScale(glm::vec3(1.0f));
        line.SetPositionCount(2);
        _data.emplace(target, &line);
    }
}

void ServiceArrowSystem::Remove(TargetList targets) {
    for (const engine::Ref<engine::Object>& target : targets) {
        auto it = _data.find(target);
        if (it == _data.end()) continue;
        // Copied out first, because erasing ends the life of the map entry.
        engine::Ref<engine::LineRenderer> line = it->second;
        _data.erase(it);
        if (line && arrowPrefab) PrefabPool<engine::LineRenderer>::Instance(*arrowPrefab).Remove(line.Get());
    }
}

void ServiceArrowSystem::AddPointer(engine::Object& target) {
    TutorPointer* prefab = tutorPointer.Get();
    const Key key(&target);
    if (!prefab || _pointerData.contains(key)) return;
    TutorPointer& pointer = PrefabPool<TutorPointer>::Instance(*prefab).Spawn();
    pointer.GetTransform().SetLocalScale(glm::vec3(1.0f));
    // A pooled pointer may come back from the middle of a pose change.
    pointer.moveStates = 0.0f;
    pointer.compass = false;
    // Picks the starting pose by distance, so a new pointer appears in place instead of sliding
    // there. With compassDistance 10, a target 12 away starts as a compass; without a player it
    // starts at the target.
    if (IPlayer* player = Locator::Resolve<IPlayer>())
        if (glm::distance(player->Transform().Position(), target.GetTransform().Position()) > compassDistance)
            pointer.compass = true;
    _pointerData.emplace(key, &pointer);
}

void ServiceArrowSystem::RemovePointer(engine::Object& target) {
    auto it = _pointerData.find(Key(&target));
    if (it == _pointerData.end()) return;
    engine::Ref<TutorPointer> pointer = it->second;
    _pointerData.erase(it);
    if (pointer && tutorPointer) PrefabPool<TutorPointer>::Instance(*tutorPointer).Remove(pointer.Get());
}

engine::LineRenderer* ServiceArrowSystem::ArrowOf(const engine::Object& target) const {
    // The cast serves to build the lookup key; the target is not changed.
    auto it = _data.find(Key(const_cast<engine::Object*>(&target)));
    return it == _data.end() ? nullptr : it->second.Get();
}

TutorPointer* ServiceArrowSystem::PointerOf(const engine::Object& target) const {
    auto it = _pointerData.find(Key(const_cast<engine::Object*>(&target)));
    return it == _pointerData.end() ? nullptr : it->second.Get();
}

void ServiceArrowSystem::Tick() {
    // At most one dead target is let go per frame; the others keep their poses until the next.
    for (const auto& [target, line] : _data) {
        engine::Object* t = target.Get();
        if (!t) {
            // A copy of the key, since Remove erases the entry that `target` refers to. The loop
            // must then be left at once, as its iterator is no longer valid.
            const Key dead[] = {target};
            Remove(dead);
            return;
        }
        if (engine::LineRenderer* l = line.Get()) PlaceArrow(*l, t->GetTransform().Position());
    }
    // Without a player the live pointers keep their last pose, but dead targets are still
    // released.
    IPlayer* player = Locator::Resolve<IPlayer>();
    for (const auto& [target, pointer] : _pointerData) {
        engine::Object* t = target.Get();
        if (!t) {
            auto it = _pointerData.find(target);
            engine::Ref<TutorPointer> p = it->second;
            _pointerData.erase(it);
            if (p && tutorPointer) PrefabPool<TutorPointer>::Instance(*tutorPointer).Remove(p.Get());
            return;
        }
        if (TutorPointer* p = pointer.Get(); p && player)
            MovePointer(*p, player->Transform().Position(), t->GetTransform().Position());
    }
}

namespace {
// `from` moved `step` units towards `to`; `to` itself when it is within `step`.
glm::vec3 Towards(const glm::vec3& from, const glm::vec3& to, float step) {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    // Also catches equal points, so the division below never has a zero length.
    if (length <= step) return to;
    return from + d / length * step;
}
} // namespace

void ServiceArrowSystem::PlaceArrow(engine::LineRenderer& line, const glm::vec3& target) {
    engine::Object* anchor = _anchor.Get();
    if (!anchor) return;
    const glm::vec3 a = anchor->GetTransform().Position();
    // The ends are trimmed along the slanted line to a point 3 above the target, and then
    // flattened to the height vOffset. For an anchor at (0,0,0) and a target at (4,0,0) that line
    // is 5 long, so the drawn one runs from x 0.8 to 3.2. With the target right at the anchor both
    // ends fall on the same spot.
    const glm::vec3 raised = target + glm::vec3(0.0f, 3.0f, 0.0f);
    const glm::vec3 start = Towards(a, raised, 1.0f);
    const glm::vec3 end = Towards(raised, a, 1.0f);
    if (line.PositionCount() != 2) line.SetPositionCount(2);
    line.SetPosition(0, glm::vec3(start.x, vOffset, start.z));
    line.SetPosition(1, glm::vec3(end.x, vOffset, end.z));
}

// The point 6 units from the player towards the target, raised by 1: a player at (0,0,0) and a
// target at (20,0,0) give (6,1,0). When the two coincide there is no direction, and the point is
// right above the player.
glm::vec3 ServiceArrowSystem::CompassPoint(const glm::vec3& player, const glm::vec3& target) {
    const glm::vec3 d = target - player;
    const float length = glm::length(d);
    const glm::vec3 dir = length > 0.0f ? d / length : glm::vec3(0.0f);
    return player + dir * 6.0f + glm::vec3(0.0f, 1.0f, 0.0f);
}

// Built from the world's up axis and the direction from the target back to the player, so the
// pointer turns as either of them moves.
glm::quat ServiceArrowSystem::CompassRotation(const glm::vec3& player, const glm::vec3& target) {
    return engine::LookRotation(glm::vec3(0.0f, 1.0f, 0.0f), player - target);
}

// Turns the direction by angle and blends the length evenly. Halfway from (2,0,0) to (0,0,4) the
// direction is 45 degrees between them and the length 3, about (2.12,0,2.12).
glm::vec3 ServiceArrowSystem::SlerpVector(const glm::vec3& a, const glm::vec3& b, float t) {
    const float la = glm::length(a);
    const float lb = glm::length(b);
    // A vector of almost no length has no usable direction, so the blend is a straight line.
    if (la <= 1e-6f || lb <= 1e-6f) return a + (b - a) * t;
    const glm::vec3 ua = a / la;
    const glm::vec3 ub = b / lb;
    // Rounding can push the dot product slightly past 1, where acos would return NaN.
    const float cosine = std::clamp(glm::dot(ua, ub), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    glm::vec3 dir;
    // For nearly parallel vectors the sine is close to 0 and must not be divided by.
    if (angle < 1e-5f) {
        dir = ua;
    } else {
        const float s = std::sin(angle);
        dir = ua * (std::sin((1.0f - t) * angle) / s) + ub * (std::sin(t * angle) / s);
    }
    return dir * (la + (lb - la) * t);
}

// Switches a pointer between two resting poses: on the target when near, at the compass point when
// far. `compass` names the pose it has settled in, and moveStates is how far it has moved to the
// other, from 0 to 1. Both poses are worked out anew on each call, so the blend follows a moving
// player or target.
void ServiceArrowSystem::MovePointer(TutorPointer& pointer, const glm::vec3& player,
                                     const glm::vec3& target) {
    const float d = glm::distance(player, target);
    const glm::vec3 c = CompassPoint(player, target);
    const glm::quat rc = CompassRotation(player, target);
    // glm's constructor takes w first, so this is the identity rotation.
    const glm::quat rt(1.0f, 0.0f, 0.0f, 0.0f);
    const float t = pointer.moveStates;
    const float delta = movePointerSpeed * engine::Time::Get().DeltaTime();
    engine::Transform& tr = pointer.GetTransform();
    const bool far = d > compassDistance;
    // The settled pose still suits the distance, so it is applied directly with no blend.
    if (far == pointer.compass) {
        tr.SetPositionAndRotation(far ? c : target, far ? rc : rt);
        return;
    }
    if (far)
        tr.SetPositionAndRotation(SlerpVector(target, c, t), glm::slerp(rt, rc, t));
    else
        tr.SetPositionAndRotation(SlerpVector(c, target, t), glm::slerp(rc, rt, t));
    // Advanced after posing, so a move begins exactly at the old pose. With speed 2 and frames of
    // 0.125 s it grows by 0.25, and after four frames the new pose counts as settled.
    pointer.moveStates += delta;
    if (pointer.moveStates >= 1.0f) {
        pointer.compass = far;
        // Back to 0, so the next switch starts from its beginning.
        pointer.moveStates = 0.0f;
    }
}

} // namespace game
