#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"
#include "reactive/ModelBehaviour.h"
#include "tween/EZ.h"

namespace engine {
class Object;
class Transform;
} // namespace engine

namespace game {

class Lootable;
class LootableDefinition;
class LooterComponent;

// A money pile: the units a station has earned, shown as a neat grid of notes (at most
// maxAmount of them). A looter that comes within lootRadius while the pile is idle sends the
// notes flying to itself one by one, every 0.02 s; when the last note has left, every unit is
// credited at once, one OnLoot per unit. A pile may also hold a one-time starting gift.
//
//   idle, empty --Append / gift--> filling --last note grown--> idle, holding
//   idle, holding --looter near--> collecting --chain done, credited--> idle, empty
//
// Stations pay in at any time, also while the pile is being collected: the running chain carries
// the new notes along. A chain takes at most ChainLength notes; what is left then waits for the
// next chain. Every unit paid in is credited exactly once, unless its level unloads first.
class ModelLootableStack : public ModelBehaviour {
public:
    // How many notes one collection chain carries; maxAmount must not be larger.
    static constexpr int ChainLength = 60;
    // The preference that records which of this level's starting gifts were collected: one bit
    // per gift (bit 0 alone: 1), absent or 0 while none was. Winning a level clears it.
    static constexpr std::string_view startAmountKey = "StartAmount";

    // Most notes shown [Limits: <= ChainLength; larger acts as ChainLength]. Units above it are
    // held without a note and credited in full.
    int maxAmount = 50;
    // A looter strictly closer than this on the ground collects the pile [metres].
    float lootRadius = 2.0f;
    // Grid cell: spacing along the pile's x, layer height, spacing along its z [metres].
    glm::vec3 size{0.6f, 0.15f, 1.2f};
    // The pile's base, shown by the owning station while it is built.
    engine::Ref<engine::Object> moneyPlace;
    // The kind of money and the template of its notes.
    std::shared_ptr<LootableDefinition> type;
    // Units of the starting gift; 0 means none.
    int startAmount = 0;
    // This gift's bit in the "StartAmount" flag [Limits: 0..30]. Each gift of a level needs a bit
    // of its own: collecting one must not take the others away when the level is loaded again.
    int startAmountBit = 0;

    // Units held (may be more than the notes shown).
    ObservableData<int> Amount{0};
    // Fired on every change of Amount.
    ObservableChannel Bounce;
    // Amount as decimal text.
    ObservableData<std::string> Label;

    // Every enabled pile.
    static game::Filter<ModelLootableStack>& Filter();

    // Adds `amount` units with their notes and floats "+$amount" over the pile (a starting gift
    // lies there silently); the pile cannot be collected until the last note has grown. Nothing
    // for amount <= 0.
    void Append(int amount);
    // Starts a collection when the pile is idle, holds units and `looter` is near.
    void Tick(LooterComponent& looter);
    // The collection chain towards `looter`, with "+$units" rising from the pile and the coin
    // sound when the units are credited; it runs to its end even if the looter walks away.
    // Nothing while a chain is already running (that one carries every note).
    void Collect(LooterComponent& looter);
    // Level unload: every note back to its pool, Amount 0. Uncollected units are lost.
    void OnUnload();
    // Notes shown.
    int Count() const { return static_cast<int>(_stack.size()); }
    // A fill-in or a collection is running: the pile cannot be collected now.
    bool IsCollecting() const;
    // Where note `slot` sits relative to the pile, before the pile's rotation: 8 per layer, as
    // 4 columns along x by 2 rows along z, centred; layers rise by size.y.
    glm::vec3 SlotOffset(int slot) const;
    // The notes shown, bottom first.
    const std::vector<engine::Ref<Lootable>>& Notes() const { return _stack; }

    // One note of `type` flying from above `src` to above `dest` (both read now) through a
    // random point high between them. Only a picture: nothing is credited.
    static void Animate(const LootableDefinition& type, const engine::Transform& src,
                        const engine::Transform& dest);

    static void Describe(engine::TypeBuilder<ModelLootableStack>& t);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void AppendItem();
    void SetAmount(int amount);
    bool IsFilling() const;
    void OneFly(EZ chain, engine::Ref<LooterComponent> looter, int hook);
    void Lift(const EZData& d, engine::Ref<Lootable> note, engine::Ref<LooterComponent> looter,
              glm::vec3 start, int hook);
    void Credit(LooterComponent& looter);
    void GiveStartAmount();
    int GiftBit() const { return 1 << std::clamp(startAmountBit, 0, 30); }
    // Stops the chain and returns every note the pile holds (those not being torn down).
    void ReleaseNotes();

    engine::Transient<std::vector<engine::Ref<Lootable>>> _stack;
    // Notes taken off the top and rising, before their flight starts.
    engine::Transient<std::vector<engine::Ref<Lootable>>> _lifting;
    // The running collection chain.
    engine::Transient<EZ> _chain;
    // A collection chain is running.
    engine::Transient<bool> _collecting;
    // When the newest note has grown [unscaled seconds]. Kept by the pile, not by the notes'
    // tweens: a chain takes fresh notes off the top before they have grown.
    engine::Transient<double> _fillEnds;
    engine::Subscription _onUnload;
};

} // namespace game
