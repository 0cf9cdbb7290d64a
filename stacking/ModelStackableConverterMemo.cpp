/*
 * Stores items of several source kinds on shelves and, after a timed run, uses up a share of them
 * to spawn one produced item on an output column. OnCreate builds shelves and bubbles from the
 * recipe; a shelf keeps an index into `sources`, so that list must not be reordered afterwards.
 * TickUpdate then moves items in (Deliver starts a flight, Land stores the item), lets carriers
 * take results, advances the run and updates the highlight. Shelves and bubbles share one order,
 * which CheckBubble relies on to match them.
 */
#include "stacking/ModelStackableConverterMemo.h"

#include <span>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Sprite.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "stacking/ConvertorBubble.h"
#include "stacking/IPlayer.h"
#include "stacking/IServicePoint.h"
#include "stacking/IStackableSpawner.h"
#include "stacking/StackComponent.h"
#include "stacking/Stackable.h"

GS_REGISTER_TYPE(game::ModelStackableConverterMemo)

namespace game {

namespace {
constexpr float kDeliverySeconds = 0.3f;
constexpr float kArc = 1.0f;
// Room set aside up front, not a limit: `capacity` is what stops production.
constexpr size_t kResultReserved = 16;

// OnCreate and CheckBubble must both choose shelves through this test; if they differed, bubbles
// would be matched to the wrong shelves.
bool HasBubble(BubbleRole role) {
    return role == BubbleRole::Icon1 || role == BubbleRole::Icon2;
}

// The services whose parts a converter can make.
bool IsPartsService(ServiceType type) {
    return type == ServiceType::Wheels || type == ServiceType::Engine || type == ServiceType::Spoiler;
}
} // namespace

// AtLeast limits the field named just before it, so keep the two together when adding or moving
// fields.
void StackableConverterSourceData::Describe(engine::TypeBuilder<StackableConverterSourceData>& t) {
    t.Field("sourceId", &StackableConverterSourceData::sourceId)
        .Field("stackableCount", &StackableConverterSourceData::stackableCount)
        .AtLeast(0)
        .Field("stackSourcePoint", &StackableConverterSourceData::stackSourcePoint)
        .Field("detailSprite", &StackableConverterSourceData::detailSprite)
        .Field("bubbleRole", &StackableConverterSourceData::bubbleRole)
        .Field("resultCount", &StackableConverterSourceData::resultCount)
        .AtLeast(0)
        .Field("noCounter", &StackableConverterSourceData::noCounter);
}

void ModelStackableConverterMemo::Describe(engine::TypeBuilder<ModelStackableConverterMemo>& t) {
    t.Base<ALevelNodeContent<StackableConverterLevelData>>()
        .Field("radius", &ModelStackableConverterMemo::radius)
        .AtLeast(0)
        .Field("radiusSource", &ModelStackableConverterMemo::radiusSource)
        .AtLeast(0)
        .Field("capacity", &ModelStackableConverterMemo::capacity)
        .AtLeast(0)
        .Field("unstackAnchor", &ModelStackableConverterMemo::unstackAnchor)
        .Field("unstackStep", &ModelStackableConverterMemo::unstackStep)
        .Field("bubblePrefab", &ModelStackableConverterMemo::bubblePrefab)
        .Field("sources", &ModelStackableConverterMemo::sources)
        .Field("interactionPoint", &ModelStackableConverterMemo::interactionPoint)
        .Member("IsWork", &ModelStackableConverterMemo::IsWork)
        .Member("CanInteract", &ModelStackableConverterMemo::CanInteract);
}

::game::Filter<ModelStackableConverterMemo>& ModelStackableConverterMemo::Filter() {
    return Locator::Filter<ModelStackableConverterMemo>();
}

void ModelStackableConverterMemo::OnCreate() {
    _result.reserve(kResultReserved);
    for (size_t i = 0; i < sources.size(); ++i) {
        const StackableConverterSourceData& source = sources[i];
        bool listed = false;
        // A shelf's position can differ from its source's index once a duplicate is skipped: kinds
        // A, A, B give two shelves whose `source` values are 0 and 2.
        for (const Shelf& shelf : _sourceStacks)
            listed = listed || sources[shelf.source].sourceId == source.sourceId;
        if (listed) {
            StationUtil::ReportField(*this, "sources[" + std::to_string(i) + "].sourceId",
                                     std::string(engine::EnumName(source.sourceId)) +
                                         " is listed twice; the second entry is ignored");
            continue;
        }
        Shelf& shelf = _sourceStacks.emplace_back();
        shelf.source = i;
        // A negative count cast straight to size_t would ask for an enormous reservation, hence
        // the clamp to 0 first.
        shelf.items.reserve(size_t(std::max(source.stackableCount, 0)));
        if (source.bubbleRole == BubbleRole::Starter) _starters.push_back(source.sourceId);
    }
    if (ConvertorBubble* prefab = bubblePrefab.Get()) {
        for (const Shelf& shelf : _sourceStacks) {
            const StackableConverterSourceData& source = sources[shelf.source];
            if (!HasBubble(source.bubbleRole)) continue;
            const glm::vec3 at = StationUtil::Point(source.stackSourcePoint, *this).Position();
            engine::Object& o =
                GetWorld().Instantiate(prefab->GetObject(), at, glm::quat(1, 0, 0, 0), &GetObject());
            // Stays hidden until CheckBubble has filled in the counts and decided whether it
            // shows.
            o.SetActive(false);
            ConvertorBubble* bubble = o.GetComponent<ConvertorBubble>();
            if (bubble) bubble->SetIcon(source.detailSprite);
            // Added even when the component is null, because CheckBubble pairs bubbles with
            // shelves by position and a gap would shift the later ones.
            _convBubbles.emplace_back(bubble);
        }
    } else {
        for (const Shelf& shelf : _sourceStacks)
            if (HasBubble(sources[shelf.source].bubbleRole)) {
                StationUtil::ReportField(*this, "bubblePrefab", "not set; the shelves show no bubbles");
                break;
            }
    }
    FindServicePoint();
    if (Node())
        NodeLevel().Subscribe(
            engine::Delegate<void(const int&)>::Bind<&ModelStackableConverterMemo::OnLevel>(this), _onLevel);
}

void ModelStackableConverterMemo::FindServicePoint() {
    engine::Object* around = GetObject().Parent();
    // Starting at the parent lets a point on a sibling object be found; a converter without a
    // parent searches its own object and below.
    if (!around) around = &GetObject();
    std::vector<IServicePoint*> points;
    around->GetComponentsInChildren(points, true);
    for (IServicePoint* point : points)
        if (IsPartsService(point->ServiceType())) {
            _servicePoint = point;
            // The interface pointer cannot tell when its object is gone, so a Ref to the same
            // component is kept beside it for ServicePoint to test first.
            _servicePointComponent = dynamic_cast<engine::Component*>(point);
            return;
        }
}

IServicePoint* ModelStackableConverterMemo::ServicePoint() const {
    return _servicePointComponent.Get() ? _servicePoint.Get() : nullptr;
}

void ModelStackableConverterMemo::OnEnable() {
    Filter().Add(this);
}

// Gives the bubbles, created inactive, their first counts and visibility.
void ModelStackableConverterMemo::OnStart() {
    CheckBubble();
}

void ModelStackableConverterMemo::OnDisable() {
    Filter().Remove(this);
}

void ModelStackableConverterMemo::OnDestroy() {
    // The subscription is bound to this object, so it ends before the state that OnLevel would
    // read is torn down.
    _onLevel.Reset();
    Clear();
}

// Bubbles stay hidden at level 0, so the change to a higher level has to refresh them.
void ModelStackableConverterMemo::OnLevel(const int& level) {
    if (level > 0) CheckBubble();
}

bool ModelStackableConverterMemo::CanProduce() {
    return _target.Check(*this, Level(), levels.size(), LevelData().targetId);
}

void ModelStackableConverterMemo::Clear() {
    // The flight stops before its item is removed; otherwise its callback could still move the
    // item or land it on a shelf.
    _deliveryTween.Clear();
    if (Stackable* item = _delivery.Get()) item->Remove();
    _delivery.Reset();
    _inAnim = false;
    for (Shelf& shelf : _sourceStacks)
        for (const auto& ref : shelf.items)
            if (Stackable* item = ref.Get()) item->Remove();
    _sourceStacks.clear();
    for (const auto& ref : _result)
        if (Stackable* item = ref.Get()) item->Remove();
    _result.clear();
    for (const auto& ref : _convBubbles)
        if (ConvertorBubble* bubble = ref.Get()) GetWorld().Destroy(bubble->GetObject());
    _convBubbles.clear();
    startProcess = false;
}

// An item still in flight is not counted until Land stores it, so its kind stays listed meanwhile.
// A source with a stackableCount of 0 never appears.
std::vector<StackableId> ModelStackableConverterMemo::GetNeed() const {
    std::vector<StackableId> need;
    for (const Shelf& shelf : _sourceStacks)
        if (int(shelf.items.size()) < sources[shelf.source].stackableCount)
            need.push_back(sources[shelf.source].sourceId);
    return need;
}

int ModelStackableConverterMemo::GetSourceStackCount(StackableId id) const {
    for (const Shelf& shelf : _sourceStacks)
        if (sources[shelf.source].sourceId == id) return int(shelf.items.size());
    return 0;
}

// Taking results comes before the run, so a slot freed on a full column can be used in the same
// frame. The trigger comes last to reflect what the other steps left behind.
void ModelStackableConverterMemo::TickUpdate() {
    TickTopup();
    TickWithdraw();
    TickProcess();
    TickTrigger();
}

// Gives the place for the next item, so it must be called before that item is added to the shelf.
// With a height of 0.5 and 3 items stored, the slot is 1.5 along the shelf's up direction.
glm::vec3 ModelStackableConverterMemo::ShelfSlot(const Shelf& shelf, const Stackable& item) const {
    const engine::Transform& base = StationUtil::Point(sources[shelf.source].stackSourcePoint, *this);
    return base.Position() + base.Up() * item.height * float(shelf.items.size());
}

void ModelStackableConverterMemo::TickTopup() {
    // One flight at a time also keeps the limit below exact: a shelf at 2 of 3 cannot be promised
    // two more items, since no other delivery starts until the first lands.
    if (_inAnim) return;
    for (StackComponent* carrier : StackComponent::Filter()) {
        const glm::vec3 at = carrier->GetTransform().Position();
        for (Shelf& shelf : _sourceStacks) {
            const StackableConverterSourceData& source = sources[shelf.source];
            if (int(shelf.items.size()) >= source.stackableCount) continue;
            const glm::vec3 base = StationUtil::Point(source.stackSourcePoint, *this).Position();
            if (!Helper::WithinRadius(at, base, radiusSource)) continue;
            Stackable* item = nullptr;
            if (!carrier->TryPeek(source.sourceId, item)) continue;
            Deliver(shelf, *item);
            // At most one delivery starts per call; the first match wins, by carrier and then by
            // recipe order.
            return;
        }
    }
}

void ModelStackableConverterMemo::Deliver(Shelf& shelf, Stackable& item) {
    _inAnim = true;
    _delivery = &item;
    // `shelf` must be an element of _sourceStacks for this subtraction to hold. The callback keeps
    // the index instead of a reference, which would dangle if the shelves were cleared.
    const size_t index = size_t(&shelf - _sourceStacks.data());
    if (!_deliveryTween) _deliveryTween = EZ::Spawn();
    _deliveryTween.Clear();
    // The converter is captured as a Ref because it may be gone before the flight ends; the item
    // is then removed instead of stored. Start and end positions are fixed at take-off.
    _deliveryTween.Tween(kDeliverySeconds,
                         [self = engine::Ref<ModelStackableConverterMemo>(this),
                          ref = engine::Ref<Stackable>(&item), from = item.GetTransform().Position(),
                          to = ShelfSlot(shelf, item), index](EZData d) {
                             Stackable& it = *ref;
                             it.GetTransform().SetPosition(Helper::LerpParabolic(from, to, d.QuadIn(), kArc));
                             if (d.Linear < 1.0f) return;
                             if (ModelStackableConverterMemo* memo = self.Get())
                                 memo->Land(index, it);
                             else
                                 it.Remove();
                         });
}

void ModelStackableConverterMemo::Land(size_t shelfIndex, Stackable& item) {
    // Cleared ahead of the early return below, so that deliveries can resume whichever way this
    // ends.
    _inAnim = false;
    _delivery.Reset();
    if (shelfIndex >= _sourceStacks.size()) {
        item.Remove();
        return;
    }
    Shelf& shelf = _sourceStacks[shelfIndex];
    const engine::Transform& base = StationUtil::Point(sources[shelf.source].stackSourcePoint, *this);
    // The slot is worked out again because a run may have used items during the flight: aimed at
    // slot 3, the item belongs in slot 1 if two were taken meanwhile.
    item.GetTransform().SetPositionAndRotation(ShelfSlot(shelf, item), base.Rotation());
    shelf.items.emplace_back(&item);
    if (sources[shelf.source].bubbleRole != BubbleRole::None) CheckBubble();
}

// Hands out at most one result per call, the newest first, since the column is emptied from its
// end.
void ModelStackableConverterMemo::TickWithdraw() {
    if (_result.empty()) return;
    Stackable* top = _result.back().Get();
    // The item no longer exists, so its entry is dropped and the next one is tried on the
    // following call.
    if (!top) {
        _result.pop_back();
        return;
    }
    const glm::vec3 at = StationUtil::Point(interactionPoint, *this).Position();
    for (StackComponent* carrier : StackComponent::Filter()) {
        if (!Helper::WithinRadius(at, carrier->GetTransform().Position(), radius)) continue;
        // The entry leaves the column only once a carrier has accepted the item; after a refusal
        // the next carrier in reach is asked.
        if (carrier->Pick(*top)) {
            _result.pop_back();
            CheckBubble();
            return;
        }
    }
}

// Used both to begin a run and to recheck it on later frames, so a condition that fails midway
// ends the run. The player's distance is not tested here; TickProcess does that once a run is on.
bool ModelStackableConverterMemo::StartProcess() {
    // No player to stand at it, or no kind to make: nothing to run.
    IPlayer* player = Locator::Resolve<IPlayer>();
    if (!player || !CanProduce()) return false;
    if (!player->HaveOnlyId(LevelData().targetId)) return false;
    if (int(_result.size()) >= capacity) return false;
    // A source with a resultCount of 0 never blocks. One that needs 2 and holds 1 does, even if
    // the other shelves are full.
    for (const Shelf& shelf : _sourceStacks)
        if (int(shelf.items.size()) < sources[shelf.source].resultCount) return false;
    if (IServicePoint* point = ServicePoint())
        if (point->IsEmpty() || point->HasUsed()) return false;
    return true;
}

// Works in two states held by startProcess. The frame that starts a run adds no time; later frames
// check the player's distance, then the conditions, then advance the timer. After an item is made
// the flag stays set, so the next run follows directly if the conditions still hold.
void ModelStackableConverterMemo::TickProcess() {
    if (!startProcess) {
        const bool start = StartProcess();
        IsWork.SetValue(start);
        startProcess = start;
        if (start) CheckBubble();
        return;
    }
    IPlayer* player = Locator::Resolve<IPlayer>();
    const glm::vec3 at = StationUtil::Point(interactionPoint, *this).Position();
    // Away, the run and its timer wait as they are.
    if (!player || !Helper::WithinRadius(player->Transform().Position(), at, radius)) {
        IsWork.SetValue(false);
        return;
    }
    if (!StartProcess()) {
        IsWork.SetValue(false);
        startProcess = false;
        return;
    }
    IsWork.SetValue(true);
    const StackableConverterLevelData data = LevelData();
    _timer += engine::Time::Get().DeltaTime();
    if (_timer < data.conversionTime) return;
    // Time past the mark is dropped, not carried over: with a conversionTime of 2, reaching 2.02
    // restarts from 0, not 0.02.
    _timer = 0.0f;
    const engine::Transform& anchor = StationUtil::Point(unstackAnchor, *this);
    // StartProcess has just confirmed that the shelves hold their shares; the empty test still
    // guards pop_back. With a resultCount of 2, a shelf of 5 keeps its lower 3.
    for (Shelf& shelf : _sourceStacks)
        for (int k = 0; k < sources[shelf.source].resultCount && !shelf.items.empty(); ++k) {
            Stackable* used = shelf.items.back().Get();
            shelf.items.pop_back();
            if (used) used->TweenRemove(anchor.Position(), kArc);
        }
    Stackable& item = Locator::Resolve<IStackableSpawner>()->Spawn(data.targetId);
    // The count is read before the new item is added: with a step of 0.5 and 2 results waiting, it
    // appears 1.0 along the anchor's up direction.
    item.Init(anchor.Position() + anchor.Up() * unstackStep * float(_result.size()));
    item.GetTransform().SetRotation(anchor.Rotation());
    _result.emplace_back(&item);
    CheckBubble();
}

void ModelStackableConverterMemo::TickTrigger() {
    IPlayer* player = Locator::Resolve<IPlayer>();
    // With no starter kinds listed, what the player carries has no say, and the player is not
    // asked.
    CanInteract.SetValue(
        !_result.empty() || startProcess ||
        (player && !_starters.empty() && player->HaveStackable(std::span<const StackableId>(_starters))));
}

// Walks shelves and bubbles in step. With roles Icon1, Starter, Icon2, bubbles 0 and 1 belong to
// shelves 0 and 2. Without a prefab the bubble list is empty and nothing is updated.
void ModelStackableConverterMemo::CheckBubble() {
    const bool built = Level() > 0;
    size_t next = 0;
    for (const Shelf& shelf : _sourceStacks) {
        const StackableConverterSourceData& source = sources[shelf.source];
        if (!HasBubble(source.bubbleRole) || next >= _convBubbles.size()) continue;
        // The position advances even if this bubble is gone, so the remaining shelves keep their
        // own bubbles.
        ConvertorBubble* bubble = _convBubbles[next++].Get();
        if (!bubble) continue;
        bubble->Current = int(shelf.items.size());
        bubble->MaxCount = source.stackableCount;
        // CheckPosition stands on the left so that it runs even at level 0; with the operands
        // swapped it would be skipped there.
        const bool shown = bubble->CheckPosition(source.noCounter) && built;
        bubble->GetObject().SetActive(shown);
    }
}

} // namespace game
