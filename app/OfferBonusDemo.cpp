/*
 * Polls after each frame until the core is in level play and the offer service exists, then opens
 * the dialog once. The payout happens later, in the callback handed to Show.
 */
#include "app/OfferBonusDemo.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/render/Sprite.h"
#include "flow/ServiceGameCore.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "loot/ILootableBalance.h"
#include "loot/LootableDefinition.h"
#include "services/IOfferBonus.h"
#include "stacking/IPlayer.h"

namespace game {

void OfferBonusDemo::AfterFrame() {
    if (_shown) return;
    auto* core = dynamic_cast<ServiceGameCore*>(Locator::Resolve<IGameCore>());
    auto* offer = Locator::Resolve<IOfferBonus>();
    if (!core || !offer || core->StateName.Value() != "SGameLevelPlay") return;
    _shown = true;
    // Copied to a local so that the callback captures the number and not this object, which it may
    // outlive.
    const int amount = _amount;
    offer->Show("BONUS CASH!", engine::AssetDatabase::Get().LoadAsset<engine::Sprite>("Sprites/Money"),
                Helper::Format("TAKE ${0}", amount), [amount] {
                    // Looked up when the offer is accepted, not when it is shown; if either is
                    // gone by then, nothing is paid.
                    auto* player = Locator::Resolve<IPlayer>();
                    auto* balance = Locator::Resolve<ILootableBalance>();
                    if (!player || !balance) return;
                    if (std::shared_ptr<LootableDefinition> type = player->GetLootType())
                        balance->Receive(*type, amount);
                });
}

} // namespace game
