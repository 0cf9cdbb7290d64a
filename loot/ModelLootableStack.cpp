/*
 * Keeps a pile of currency units, shows them as stacked notes and hands them to a looter who comes
 * near. Amount is the true count; the notes in _stack only picture it and may be fewer. Tick
 * starts Collect, which runs a chain: OneFly takes the top note, Lift raises it and launches a
 * coin flight, then calls OneFly again. Once no note is left, Credit empties the pile and calls
 * the looter once per unit. _collecting stays set while a chain runs, so a second one cannot
 * start.
 */
#include "loot/ModelLootableStack.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/prefs/Prefs.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "loot/ILootableBalance.h"
#include "loot/Lootable.h"
#include "loot/LootableDefinition.h"
#include "loot/LooterComponent.h"
#include "stacking/ILevelLoader.h"
#include "stacking/ISound.h"
#include "stacking/IToastSystem.h"

GS_REGISTER_TYPE(game::ModelLootableStack)

namespace game {

namespace {

constexpr float kGrowTime = 0.3f;
// Time per note in the chain: 50 notes need 50 × 0.02 = 1 s of tween time.
constexpr float kLiftTime = 0.02f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// A point drawn uniformly from inside the unit ball.
glm::vec3 InsideUnitSphere() {
    // Draws from the enclosing cube and rejects points outside the ball. About 52% (π/6) are
    // accepted, so two draws are enough on average.
    for (;;) {
        const glm::vec3 p(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                          engine::Random::Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

// While a scene is torn down, a note may already be gone or about to be destroyed; such a note
// must not go back to a pool.
bool Returnable(const engine::Ref<Lootable>& note) {
    Lootable* n = note.Get();
    return n && !n->GetObject().IsPendingDestroy();
}

} // namespace

void ModelLootableStack::Describe(engine::TypeBuilder<ModelLootableStack>& t) {
    t.Base<ModelBehaviour>()
        .Field("maxAmount", &ModelLootableStack::maxAmount)
        .AtLeast(0)
        .Field("lootRadius", &ModelLootableStack::lootRadius)
        .AtLeast(0)
        .Field("size", &ModelLootableStack::size)
        .Field("moneyPlace", &ModelLootableStack::moneyPlace)
        .Field("type", &ModelLootableStack::type)
        .Field("startAmount", &ModelLootableStack::startAmount)
        .AtLeast(0)
        .Field("startAmountBit", &ModelLootableStack::startAmountBit)
        .Between(0, 30)
        .Member("Amount", &ModelLootableStack::Amount)
        .Member("Bounce", &ModelLootableStack::Bounce)
        .Member("Label", &ModelLootableStack::Label);
}

Filter<ModelLootableStack>& ModelLootableStack::Filter() {
    return Locator::Filter<ModelLootableStack>();
}

void ModelLootableStack::OnCreate() {
    // Subscribed on creation rather than on enabling, so a disabled pile is emptied at unload too.
    // Without a loader the pile simply gets no unload call.
    if (ILevelLoader* loader = Locator::Resolve<ILevelLoader>())
        loader->OnUnload().Subscribe(engine::Action::Bind<&ModelLootableStack::OnUnload>(this), _onUnload);
}

void ModelLootableStack::OnEnable() {
    Filter().Add(this);
}
void ModelLootableStack::OnDisable() {
    Filter().Remove(this);
}

void ModelLootableStack::OnDestroy() {
    // The notes belong to their kind's pool, not to the pile, so they go back before the pile
    // disappears.
    ReleaseNotes();
}

void ModelLootableStack::OnStart() {
    GiveStartAmount();
}

void ModelLootableStack::GiveStartAmount() {
    if (startAmount <= 0 || !type) return;
    // A player who already owns the gift's worth does not need it.
    if (ILootableBalance* balance = Locator::Resolve<ILootableBalance>())
        if (balance->GetAmount(*type) >= startAmount) return;
    // The gift's bit is only tested here. Credit sets it, so a gift left uncollected can be
    // offered again at the next start.
    engine::Prefs& prefs = engine::Prefs::Get();
    if (!prefs.HasKey(startAmountKey))
        prefs.SetInt(startAmountKey, 0);
    else if ((prefs.GetInt(startAmountKey) & GiftBit()) != 0)
        return;
    // A gift lies there when the level opens: no "+$" over it.
    for (int i = 0; i < startAmount; ++i)
        AppendItem();
}

// Each layer holds eight notes, four along x and two along z, centred on the pile. For n = 13 the
// column is 6 % 4 = 2, the layer 1 and the row 1, which gives (0.5·size.x, 1·size.y, 0.5·size.z).
glm::vec3 ModelLootableStack::SlotOffset(int n) const {
    return {(float((n / 2) % 4) - 1.5f) * size.x, float(n / 8) * size.y, (float(n % 2) - 0.5f) * size.z};
}

void ModelLootableStack::SetAmount(int amount) {
    // An unchanged amount raises no Bounce. Otherwise Amount and Label are both set first, so a
    // Bounce listener reads the new values.
    if (Amount.Value() == amount) return;
    Amount.SetValue(amount);
    Label.SetValue(std::to_string(amount));
    Bounce.Invoke();
}

// Units are added one by one, but the toast is shared: Append(5) raises Bounce five times and
// shows a single "+$5".
void ModelLootableStack::Append(int amount) {
    if (amount <= 0) return;
    for (int i = 0; i < amount; ++i)
        AppendItem();
    if (auto* toasts = Locator::Resolve<IToastSystem>())
        toasts->Emit(GetTransform().Position() + glm::vec3(0.0f, 1.0f, 0.0f), Helper::Format("+${0}", amount),
                     engine::Rgb(0xFFD54F), 0.7f);
}

// Each new note moves the end back by kGrowTime, so a pile that keeps getting notes is not
// collected until they pause.
bool ModelLootableStack::IsFilling() const {
    return engine::Time::Get().UnscaledTime() < _fillEnds;
}

bool ModelLootableStack::IsCollecting() const {
    return _collecting || IsFilling();
}

void ModelLootableStack::AppendItem() {
    // Counted before the checks below, so a unit that gets no note is still credited later.
    SetAmount(Amount.Value() + 1);
    const int n = Count();
    // A full pile holds the unit without a note.
    if (n >= std::min(maxAmount, ChainLength) || !type) return;
    // This form of Spawn keeps the note out of the lying loot; otherwise a looter could take it
    // singly while the pile still counted it.
    Lootable& note = type->Spawn();
    const engine::Transform& pile = GetTransform();
    const float yaw = float(engine::Random::Range(-5, 5));
    note.GetTransform().SetPositionAndRotation(
        pile.Position() + pile.Rotation() * SlotOffset(n),
        engine::EulerToQuat(pile.EulerAngles() + glm::vec3(0.0f, yaw, 0.0f)));
    note.GetTransform().SetLocalScale(glm::vec3(0.0f));
    _stack.emplace_back(&note);
    _fillEnds = engine::Time::Get().UnscaledTime() + kGrowTime;
    // The note stays invisible for most of the time, then pops to full size.
    engine::Ref<Lootable> noteRef(&note);
    // The clamp is needed because BackIn goes below 0 at first, and a negative scale would turn
    // the note inside out.
    note.Motion().Tween(kGrowTime, [noteRef](EZData d) {
        noteRef->GetTransform().SetLocalScale(glm::vec3(std::clamp(d.BackIn(), 0.0f, 1.0f)));
    });
}

void ModelLootableStack::Tick(LooterComponent& looter) {
    // Units, not notes: a pile may hold units whose notes are gone (a looter that vanished
    // mid-chain), and those must still be collectable.
    if (Amount.Value() <= 0 || !type || IsCollecting()) return;
    if (Helper::WithinRadius(*this, looter, lootRadius)) Collect(looter);
}

void ModelLootableStack::Collect(LooterComponent& looter) {
    if (_collecting) return;
    _collecting = true;
    // What the chain carries away rises from the pile as its notes start to fly.
    if (auto* toasts = Locator::Resolve<IToastSystem>())
        toasts->Emit(GetTransform().Position() + glm::vec3(0.0f, 1.0f, 0.0f), Helper::Format("+${0}", Amount.Value()),
                     engine::Rgb(0x69F0AE), 0.7f);
    _chain.Clear();
    _chain = EZ::Spawn();
    OneFly(_chain, engine::Ref<LooterComponent>(&looter), ChainLength);
}

// The last note placed goes first. `hook` is the number of lifts this chain may still do; if it
// runs out with notes left, the pile is freed without credit and a later Tick starts another
// chain.
void ModelLootableStack::OneFly(EZ chain, engine::Ref<LooterComponent> looter, int hook) {
    if (_stack.empty()) {
        if (LooterComponent* target = looter.Get())
            Credit(*target);
        else
            _collecting = false;
        return;
    }
    if (hook <= 0) {
        // This chain has carried its share; the next one takes the rest.
        _collecting = false;
        return;
    }
    engine::Ref<Lootable> note = _stack.back();
    _stack.pop_back();
    // Between leaving _stack and returning to the pool the note is held here, so that ReleaseNotes
    // still finds it if the chain is cut off in mid-lift.
    _lifting.push_back(note);
    const glm::vec3 start = note ? note->GetTransform().Position() : GetTransform().Position();
    engine::Ref<ModelLootableStack> self(this);
    chain.Tween(kLiftTime,
                [self, note, looter, start, hook](EZData d) { self->Lift(d, note, looter, start, hook); });
}

// Raises the note by 1 unit, then replaces it with a separate note that flies to the looter.
// Amount is not touched: if the looter of a 10-note pile is found gone at the third lift, 7 notes
// remain but all 10 units can still be collected.
void ModelLootableStack::Lift(const EZData& d, engine::Ref<Lootable> note,
                              engine::Ref<LooterComponent> looter, glm::vec3 start, int hook) {
    if (Lootable* n = note.Get())
        n->GetTransform().SetPosition(start + kUp * std::clamp(d.Linear, 0.0f, 1.0f));
    if (d.Linear < 1.0f) return;
    std::erase(_lifting, note);
    LooterComponent* target = looter.Get();
    if (type) {
        if (target) Animate(*type, GetTransform(), target->GetTransform());
        if (Lootable* n = note.Get()) type->Remove(*n);
    }
    if (!target) {
        // The looter is gone: the units stay on the pile for the next one.
        _collecting = false;
        return;
    }
    OneFly(d.Queue, looter, hook - 1);
}

void ModelLootableStack::Credit(LooterComponent& looter) {
    _stack.clear();
    // Copied first, because SetAmount(0) wipes the count that the loop below needs.
    const int units = Amount.Value();
    // Settled before the credit, so a failing listener can neither credit these units twice
    // nor leave the pile busy.
    SetAmount(0);
    _collecting = false;
    if (startAmount > 0) {
        engine::Prefs& prefs = engine::Prefs::Get();
        // OR keeps the other bits of the stored value: 5 with a GiftBit() of 2 becomes 7.
        prefs.SetInt(startAmountKey, prefs.GetInt(startAmountKey) | GiftBit());
        prefs.Save();
    }
    // One sound for the whole pile, while the looter is called for each unit.
    if (units > 0)
        if (auto* sound = Locator::Resolve<ISound>()) sound->Play(SoundId::Coin);
    if (type)
        for (int i = 0; i < units; ++i)
            looter.Loot(*type);
}

void ModelLootableStack::ReleaseNotes() {
    // The chain stops before any note is returned, so no later Lift can move a note that is back
    // in its pool. Amount is left alone; OnUnload clears it separately.
    _chain.Clear();
    _collecting = false;
    _fillEnds = 0.0;
    for (auto* list : {&_stack, &_lifting}) {
        for (const engine::Ref<Lootable>& note : *list)
            if (Returnable(note)) note->Remove();
        list->clear();
    }
}

void ModelLootableStack::OnUnload() {
    ReleaseNotes();
    SetAmount(0);
}

void ModelLootableStack::Animate(const LootableDefinition& type, const engine::Transform& src,
                                 const engine::Transform& dest) {
    // Both ends are fixed at launch, so unlike the flight of Lootable::Loot this one does not
    // follow a walking looter.
    const glm::vec3 from = src.Position();
    const glm::vec3 to = dest.Position();
    // Spreads the flights of one pile: |r| = 0.5 shifts the middle by 0.5 units, |r| = 1 by the
    // full 2.
    const glm::vec3 r = InsideUnitSphere();
    // Mostly near the centre: the offset is 2·|r|·r.
    const glm::vec3 middle = (from + to) * 0.5f + kUp * 4.0f + 2.0f * glm::length(r) * r;
    // No reference is kept, since the note returns itself to the pool when Fly ends.
    type.Spawn().Fly(from + kUp, middle, to + kUp);
}

} // namespace game
