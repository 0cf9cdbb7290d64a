/*
 * Hands out notes of one currency kind from the pool of its prefab and takes them back. Both Spawn
 * forms go through Pool, which throws without a prefab, and through Init, so a reused note does
 * not keep its last kind or scale.
 */
#include "loot/LootableDefinition.h"

#include <stdexcept>

#include "loot/Lootable.h"

GS_REGISTER_TYPE(game::LootableDefinition)

namespace game {

void LootableDefinition::Describe(engine::TypeBuilder<LootableDefinition>& t) {
    t.Field("guid", &LootableDefinition::guid)
        .Field("prefab", &LootableDefinition::prefab)
        .Field("iconLabel", &LootableDefinition::iconLabel);
}

PrefabPool<Lootable>& LootableDefinition::Pool() const {
    Lootable* p = prefab.Get();
    // The message falls back to the asset's name when the guid is empty.
    if (!p) throw std::logic_error("currency kind '" + (guid.empty() ? name : guid) + "' has no prefab");
    return PrefabPool<Lootable>::Instance(*p);
}

Lootable& LootableDefinition::Spawn() const {
    Lootable& lootable = Pool().Spawn();
    lootable.Init(*this);
    return lootable;
}

Lootable& LootableDefinition::Spawn(const glm::vec3& posFrom, const glm::vec3& posTo) const {
    Lootable& lootable = Spawn();
    lootable.Hop(posFrom, posTo);
    return lootable;
}

void LootableDefinition::Remove(Lootable& lootable) const {
    // An idle note is inactive; returning it again would hand it out twice.
    if (!lootable.GetObject().ActiveSelf()) return;
    Pool().Remove(&lootable);
}

} // namespace game
