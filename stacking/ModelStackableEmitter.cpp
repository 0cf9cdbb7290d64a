/*
 * Spawns items of one kind for carriers in reach and slides them out before handing them over.
 * TickUpdate picks the carriers by distance, timer, weight and load, HandOutTo starts a slide, and
 * Finish gives the item to its carrier or returns it. The list of running hand-outs ties these
 * together: while it holds an entry no new items are spawned, and OnDestroy uses it to find items
 * still on the move.
 */
#include "stacking/ModelStackableEmitter.h"

#include <algorithm>
#include <string>

#include <glm/gtx/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "stacking/IPlayer.h"
#include "stacking/IStackableDatabase.h"
#include "stacking/IStackableSpawner.h"
#include "stacking/StackComponent.h"
#include "stacking/Stackable.h"
#include "stacking/StationUtil.h"

GS_REGISTER_TYPE(game::ModelStackableEmitter)

namespace game {

namespace {
// Also the shortest gap between two rounds of hand-outs, since the emitter waits for its slides.
constexpr float kSlideSeconds = 0.3f;
// The slide ends a third of a unit to the spawn point's left.
constexpr float kSlideDistance = 1.0f / 3.0f;
// Hand-outs at once before the list grows: one per carrier in reach.
constexpr size_t kHandOutsReserved = 8;
} // namespace

void ModelStackableEmitter::Describe(engine::TypeBuilder<ModelStackableEmitter>& t) {
    t.Base<ALevelNodeContent<StackableEmitterLevelData>>()
        .Field("stackableId", &ModelStackableEmitter::stackableId)
        .Field("spawnPoint", &ModelStackableEmitter::spawnPoint)
        .Field("radius", &ModelStackableEmitter::radius)
        .AtLeast(0)
        .Field("interactionPoint", &ModelStackableEmitter::interactionPoint)
        .Member("CanInteract", &ModelStackableEmitter::CanInteract);
}

::game::Filter<ModelStackableEmitter>& ModelStackableEmitter::Filter() {
    return Locator::Filter<ModelStackableEmitter>();
}

void ModelStackableEmitter::OnCreate() {
    _handOuts.reserve(kHandOutsReserved);
}

void ModelStackableEmitter::OnEnable() {
    disabling = false;
    Filter().Add(this);
}

void ModelStackableEmitter::OnDisable() {
    disabling = true;
    Filter().Remove(this);
}

void ModelStackableEmitter::OnDestroy() {
    for (HandOut& h : _handOuts) {
        // The slide is stopped first, so that its callback cannot touch an item that has already
        // been returned.
        h.tween.Clear();
        if (Stackable* item = h.item.Get()) item->Remove();
    }
    _handOuts.clear();
}

// The first call settles the answer for good, so a problem is reported once and a later correction
// to the kind goes unnoticed.
bool ModelStackableEmitter::Usable() {
    if (_checked) return !_broken;
    _checked = true;
    if (const std::string problem = StationUtil::KindProblem(stackableId); !problem.empty()) {
        StationUtil::ReportField(*this, "stackableId", problem + "; it hands out nothing");
        _broken = true;
        return false;
    }
    // Looked up only after the kind has passed its check; TickUpdate needs the weight for both the
    // player and the carriers.
    _weight = Locator::Resolve<IStackableDatabase>()->GetWeight(stackableId);
    if (!Locator::Resolve<IStackableSpawner>()) {
        StationUtil::ReportField(*this, "stackableId",
                                 "no stackable spawner is attached; it hands out nothing");
        _broken = true;
    }
    return !_broken;
}

void ModelStackableEmitter::TickUpdate() {
    if (disabling) return;
    const int level = Level();
    // The level is tested first, so an emitter that is not built yet neither runs its one-time
    // check nor reports anything.
    if (level <= 0 || !Usable()) {
        CanInteract.SetValue(false);
        return;
    }
    // CanInteract keeps its last value while items slide, because this returns before it is set
    // again.
    if (InAnim()) return;
    // Node levels count from 1: with 3 records, level 3 still has one and level 4 is reported,
    // once.
    if (!_reportedLevel && level > int(levels.size())) {
        _reportedLevel = true;
        StationUtil::ReportField(*this, "levels",
                                 "no record for node level " + std::to_string(level) +
                                     "; it hands out with no wait");
    }

    IPlayer* player = Locator::Resolve<IPlayer>();
    // Tells whether the player could take an item, not whether the player is near.
    CanInteract.SetValue(player && player->HaveSpace(_weight) && player->HaveOnlyId(stackableId));

    const float cooldown = LevelData().cooldown;
    const glm::vec3 at = StationUtil::Point(interactionPoint, *this).Position();
    // Every carrier in reach may get an item this frame; the slides then hold the emitter.
    for (StackComponent* carrier : StackComponent::Filter()) {
        // With a radius of 4 the reach is 2: a carrier 2.5 away gives 6.25 and is skipped.
        if (Helper::SqrDistance(at, carrier->GetTransform().Position()) > radius) continue;
        // Asking advances the carrier's own timer, once per emitter in reach.
        if (!carrier->Ready(cooldown)) continue;
        // An exact fit is allowed: with a weight of 2 and a capacity of 10, a load of 8 passes and
        // 9 does not.
        if (_weight + carrier->CalculateWeight() > carrier->capacity) continue;
        // An empty carrier passes, and so does a mixed load that already includes this kind.
        if (carrier->Count() > 0 && carrier->CountTyped(stackableId) == 0) continue;
        Stackable& item = Locator::Resolve<IStackableSpawner>()->Spawn(stackableId);
        item.Init(StationUtil::Point(spawnPoint, *this).Position());
        HandOutTo(*carrier, item);
    }
}

// The item is listed before its slide starts, so InAnim and OnDestroy know of it from the outset.
// Emitter and carrier are held as Refs because either may be gone by the end.
void ModelStackableEmitter::HandOutTo(StackComponent& carrier, Stackable& item) {
    EZ tween = EZ::Spawn();
    _handOuts.push_back({engine::Ref<Stackable>(&item), tween});
    tween.Tween(kSlideSeconds,
                [self = engine::Ref<ModelStackableEmitter>(this), ref = engine::Ref<Stackable>(&item),
                 to = engine::Ref<StackComponent>(&carrier)](EZData d) {
                    Stackable& it = *ref;
                    ModelStackableEmitter* emitter = self.Get();
                    // The emitter went with its level: nothing takes the item any more.
                    if (!emitter) {
                        it.Remove();
                        return;
                    }
                    if (d.Linear < 1.0f) {
                        emitter->Slide(it, d.Linear);
                        return;
                    }
                    // Puts the item exactly at the end pose before it is handed over.
                    emitter->Slide(it, 1.0f);
                    emitter->Finish(it, to.Get());
                });
}

// The spawn point is read on each call, so the slide follows it if it moves. At p = 1 the item
// stands upright at the end position.
void ModelStackableEmitter::Slide(Stackable& item, float p) const {
    const engine::Transform& spawn = StationUtil::Point(spawnPoint, *this);
    const glm::vec3 from = spawn.Position();
    const glm::vec3 to = from - spawn.Right() * kSlideDistance;
    // BackOut unclamped: 10 % past the end and back.
    const glm::vec3 position = from + (to - from) * EZCurve::BackOut(p);
    // The item's up axis turns from the spawn point's forward direction to the world's up.
    const glm::vec3 up = glm::mix(spawn.Forward(), glm::vec3(0, 1, 0), std::clamp(p, 0.0f, 1.0f));
    engine::Transform& t = item.GetTransform();
    // If the spawn point faces straight down, the blend with world up is zero at p = 0.5 and
    // cannot be normalized, so the item keeps its rotation for that step.
    if (glm::dot(up, up) > 1e-10f)
        t.SetPositionAndRotation(position, glm::rotation(glm::vec3(0, 1, 0), glm::normalize(up)));
    else
        t.SetPosition(position);
}

void ModelStackableEmitter::Finish(Stackable& item, StackComponent* carrier) {
    auto it = std::find_if(_handOuts.begin(), _handOuts.end(),
                           [&](const HandOut& h) { return h.item.Get() == &item; });
    // The entry goes whether or not the carrier accepts the item; a leftover one would keep InAnim
    // true and stop the emitter.
    if (it != _handOuts.end()) _handOuts.erase(it);
    // A refused item would lie at the emitter for good (and outlive the level in its pool's
    // holder), so it goes back instead.
    if (disabling || !carrier || !carrier->Pick(item)) item.Remove();
}

} // namespace game
