/*
 * Runs a zone that builds or upgrades a node while the avatar stands in it. TriggerUpgrade routes
 * the signals: Enter decides whether the zone opens and how it will be paid, Stay fills the
 * progress, and a full fill closes the zone and goes on to Buy or RequestRewarded. A successful
 * purchase or granted reward calls the node's Upgrade. OnLevel, subscribed in OnStart, derives the
 * labels, icons and flags from the node's level.
 */
#include "progression/APayZone.h"

#include <vector>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tasks/Task.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "loot/ILootAnimations.h"
#include "loot/ILootableBalance.h"
#include "player/IInterstitial.h"
#include "player/IRewarded.h"
#include "progression/ModelLevelNode.h"
#include "progression/ProgressionNode.h"
#include "stacking/IPlayer.h"
#include "stacking/ISound.h"
#include "stacking/IToastSystem.h"

namespace game {

namespace {

// Plays each bonus at the avatar, one kind after another, and credits it once its notes have
// all been launched. Holds nothing of the zone: a reward already granted is paid in full even
// if the zone goes away meanwhile.
engine::Task<> PayRewardBonus(std::vector<LootEntry> cost, float part) {
    for (const LootEntry& entry : cost) {
        const LootEntry bonus(entry.type, NodeLevelInfo::PartOf(entry.amount, part));
        // The services are resolved again for each entry, because the wait below can span frames
        // in which they come or go.
        auto* player = Locator::Resolve<IPlayer>();
        auto* animations = Locator::Resolve<ILootAnimations>();
        if (player && animations) {
            engine::Transform& avatar = player->Transform();
            co_await animations->Animate(bonus, avatar, avatar);
        }
        // The credit does not depend on the animation: without a player or animator the bonus is
        // still received, but an entry without a type is not credited.
        if (auto* balance = Locator::Resolve<ILootableBalance>(); balance && bonus.type)
            balance->Receive(*bonus.type, bonus.amount);
    }
}

} // namespace

template <class TNode>
void APayZone<TNode>::Describe(engine::TypeBuilder<APayZone>& t) {
    t.template Base<ModelBehaviour>()
        .Field("duration", &APayZone::duration)
        .AtLeast(0)
        .Member("Accumulation", &APayZone::Accumulation)
        .Member("UpgradeVisible", &APayZone::UpgradeVisible)
        .Member("CanPay", &APayZone::CanPay)
        .Member("CanPurchase", &APayZone::CanPurchase)
        .Member("CanUpgrade", &APayZone::CanUpgrade)
        .Member("HintUpgrade", &APayZone::HintUpgrade)
        .Member("UpgradeLabel", &APayZone::UpgradeLabel)
        .Member("RewardedBonus", &APayZone::RewardedBonus)
        .Member("UpgradeType", &APayZone::UpgradeType)
        .Member("UpgradeImage", &APayZone::UpgradeImage)
        .Member("NodeLevel", &APayZone::NodeLevel)
        .template Method<&APayZone::TriggerUpgrade>("TriggerUpgrade");
}

// Null means either no node or no further step; the callers treat both as nothing to offer.
template <class TNode>
const NodeLevelInfo* APayZone<TNode>::NextUpgrade() {
    TNode* node = ZoneNode();
    return node ? node->NextUpgrade() : nullptr;
}

template <class TNode>
void APayZone<TNode>::OnStart() {
    TNode* node = ZoneNode();
    // Without a node nothing is subscribed, so the published values keep their initial state.
    if (!node) return;
    node->NodeLevel().Subscribe(ObservableData<int>::Callback::template Bind<&APayZone::OnLevel>(this),
                                _level);
}

template <class TNode>
void APayZone<TNode>::OnLevel(const int& level) {
    TNode* found = ZoneNode();
    if (!found) return;
    TNode& node = *found;
    const bool available = node.Available();
    // For an available node with three upgrades, level 0 sets CanPurchase, levels 1 and 2 set
    // CanUpgrade, and level 3 sets neither.
    CanPurchase.SetValue(available && level == 0);
    CanUpgrade.SetValue(available && level > 0 && level < int(node.upgrades.size()));
    NodeLevel.SetValue(level <= 0 ? node.labelBuild : Helper::Format("LEVEL {0}", level));
    UpgradeImage.SetValue(level <= 0 ? node.iconBuild : node.iconUpgrade);
    UpgradeType.SetValue(level <= 0 ? node.labelBuild : node.labelUpgrade);
    // With no further step both texts become empty, which clears those of the step before.
    const NodeLevelInfo* next = node.NextUpgrade();
    UpgradeLabel.SetValue(next ? next->BuildUpgradeLabel() : std::string());
    RewardedBonus.SetValue(next ? next->BuildRewardedBonus(RewardedPart) : std::string());
}

template <class TNode>
void APayZone<TNode>::TriggerUpgrade(SignalTrigger signal) {
    switch (signal.State) {
    case TriggerState::Enter:
        Enter();
        break;
    case TriggerState::Stay:
        Stay();
        break;
    case TriggerState::Exit:
        Exit();
        break;
    }
}

template <class TNode>
void APayZone<TNode>::Enter() {
    const NodeLevelInfo* next = NextUpgrade();
    if (!next) return;
    auto* player = Locator::Resolve<IPlayer>();
    // This runs before the check on payment, so for a free step the work animation can start even
    // if the zone then stays closed; Exit switches it off in either case.
    if (next->TotalAmount() <= 0 && player) player->SetWorkAnimation(true);
    auto* balance = Locator::Resolve<ILootableBalance>();
    const bool canPay = balance && balance->CanPay(next->cost);
    // Returning here leaves UpgradeVisible unset, and Stay does nothing without it. ZoneNode
    // cannot be null at this point, since NextUpgrade found a step through it.
    if (!canPay && !ZoneNode()->allowRewarded) return;
    CanPay.SetValue(canPay);
    UpgradeVisible.SetValue(true);
    _fill = 0.0;
    Accumulation.SetValue(0.0f);
}

template <class TNode>
void APayZone<TNode>::Stay() {
    // With a duration of 2 seconds and frames of 0.02, each Stay adds 0.01, so the fill takes
    // about 100 calls.
    if (!NextUpgrade() || !UpgradeVisible.Value()) return;
    // A zone without a duration completes at once.
    _fill = duration > 0.0f ? _fill + double(engine::Time::Get().DeltaTime()) / double(duration) : 1.0;
    Accumulation.SetValue(float(_fill));
    if (_fill < 1.0) return;
    // Closing first clears the fill and UpgradeVisible, so further Stay signals do nothing until
    // the next Enter and one fill cannot pay twice. Exit leaves CanPay alone, so the choice made
    // at entry can still be read below.
    Exit();
    // The branch was chosen at entry: money gained or spent during the fill does not change it.
    if (CanPay.Value())
        Buy();
    else
        RequestRewarded();
}

// Reached both from the exit signal and from Stay on a full fill; a second run sets the same
// values again.
template <class TNode>
void APayZone<TNode>::Exit() {
    _fill = 0.0;
    Accumulation.SetValue(0.0f);
    UpgradeVisible.SetValue(false);
    if (auto* player = Locator::Resolve<IPlayer>()) player->SetWorkAnimation(false);
}

template <class TNode>
void APayZone<TNode>::Buy() {
    const NodeLevelInfo* next = NextUpgrade();
    auto* balance = Locator::Resolve<ILootableBalance>();
    if (!next || !balance) return;
    const std::vector<LootEntry> cost = next->cost;
    if (!balance->TryPay(cost)) return; // the balance changed since entry: next visit
    auto* player = Locator::Resolve<IPlayer>();
    auto* animations = Locator::Resolve<ILootAnimations>();
    // The price has already been taken here, so a missing player, animator or destination costs
    // only the animation. The animations are spawned, not awaited, and the upgrade below does not
    // wait for them.
    engine::Transform* destination = PaymentDestination();
    if (player && animations && destination)
        for (const LootEntry& entry : cost)
            engine::Spawn(animations->Animate(entry, player->Transform(), *destination), this);
    if (auto* sound = Locator::Resolve<ISound>()) sound->Play(SoundId::CashRegister);
    if (auto* toasts = Locator::Resolve<IToastSystem>())
        if (const int total = next->TotalAmount(); total > 0)
            toasts->Emit(GetTransform().Position() + glm::vec3(0.0f, 0.5f, 0.0f), Helper::Format("-${0}", total),
                         engine::Rgb(0xFFB300), 0.7f);
    // This comes after the last use of next, because the upgrade changes which step the node
    // offers.
    ZoneNode()->Upgrade();
    if (auto* interstitial = Locator::Resolve<IInterstitial>()) interstitial->ResetIdle();
}

template <class TNode>
void APayZone<TNode>::RequestRewarded() {
    auto* rewarded = Locator::Resolve<IRewarded>();
    if (!rewarded) return;
    // The callback may run after the zone is gone, so it holds a reference that it checks instead
    // of a bare this.
    const engine::Ref<APayZone> self(this);
    rewarded->Show([self] {
        if (APayZone* zone = self.Get()) zone->OnRewarded();
    });
}

template <class TNode>
void APayZone<TNode>::OnRewarded() {
    // The step is looked up anew, since the node may have changed between the request and the
    // reward.
    TNode* node = ZoneNode();
    const NodeLevelInfo* next = node ? node->NextUpgrade() : nullptr;
    if (!next) return;
    std::vector<LootEntry> cost = next->cost; // the step being granted, read before it is taken
    node->Upgrade();
    // No owner is passed, unlike for the animations in Buy, so the payout is not tied to the zone.
    engine::Spawn(PayRewardBonus(std::move(cost), RewardedPart));
}

// The member templates are defined in this .cpp, so each node type used elsewhere needs its
// instantiation here or linking fails.
template class APayZone<ModelLevelNode>;
template class APayZone<ProgressionNode>;

} // namespace game
