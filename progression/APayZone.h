#pragma once

#include <memory>
#include <string>

#include "engine/core/Subscription.h"
#include "engine/core/Transient.h"
#include "engine/render/Sprite.h"
#include "progression/NodeLevelInfo.h"
#include "quests/TriggerHitbox.h"
#include "reactive/ModelBehaviour.h"

namespace engine {
class Transform;
}

namespace game {

class ModelLevelNode;
class ProgressionNode;

// The pay zone of a node, shared by both forms of node (TNode is ModelLevelNode or
// ProgressionNode). The player buys the node's next step by standing inside for `duration`
// seconds: the bar fills, then the whole price is paid at once and the node goes up a level.
// A player who cannot pay may take the step for a rewarded advertisement when the node allows
// it. One visit buys at most one step. A TriggerHitbox below the zone calls TriggerUpgrade.
template <class TNode>
class APayZone : public ModelBehaviour {
public:
    // Share of the price given back as a bonus with a rewarded step.
    static constexpr float RewardedPart = 0.25f;

    // Seconds of standing for one step.
    float duration = 3.0f;

    // The bar's fill, 0 to 1.
    ObservableData<float> Accumulation{0.0f};
    // A step is on offer and the bar is running.
    ObservableData<bool> UpgradeVisible{false};
    // The balances covered the price when the player entered.
    ObservableData<bool> CanPay{false};
    // Available and not built.
    ObservableData<bool> CanPurchase{false};
    // Available, built and below the highest level.
    ObservableData<bool> CanUpgrade{false};
    // Set while a quest asks for this node; only views read it.
    ObservableData<bool> HintUpgrade{false};
    // Price text of the next step; empty at the highest level.
    ObservableData<std::string> UpgradeLabel;
    // Bonus text of the rewarded alternative; empty at the highest level.
    ObservableData<std::string> RewardedBonus;
    // The kind label: build or upgrade.
    ObservableData<std::string> UpgradeType;
    // The kind icon: build or upgrade.
    ObservableData<std::shared_ptr<engine::Sprite>> UpgradeImage;
    // Level caption: the build label, or "LEVEL n".
    ObservableData<std::string> NodeLevel;

    // The hit box's signal: Enter starts a visit, Stay fills the bar, Exit ends the visit.
    void TriggerUpgrade(SignalTrigger signal);
    // The node's next step, or null (highest level, or no node).
    const NodeLevelInfo* NextUpgrade();

    static void Describe(engine::TypeBuilder<APayZone>& t);

protected:
    APayZone() = default;

    virtual TNode* ZoneNode() = 0;
    // Where paid currency flies to.
    virtual engine::Transform* PaymentDestination() = 0;

    // Watches the node's level (the handler runs at once with the current level).
    void OnStart() override;

private:
    void OnLevel(const int& level);
    void Enter();
    void Stay();
    void Exit();
    void Buy();
    void RequestRewarded();
    void OnRewarded();

    // Seconds stood this visit as a share of `duration`, kept in double so that a steady frame
    // rate fills the bar in exactly `duration`.
    engine::Transient<double> _fill;
    engine::Subscription _level;
};

extern template class APayZone<ModelLevelNode>;
extern template class APayZone<ProgressionNode>;

} // namespace game
