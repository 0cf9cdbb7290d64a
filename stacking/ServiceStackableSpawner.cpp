/*
 * Turns a kind into a ready-built pooled item. Spawn resolves the database on each call, picks the
 * pool that belongs to the kind's template and builds the item before handing it out. A missing
 * database, entry or template throws before any pool is touched.
 */
#include "stacking/ServiceStackableSpawner.h"

#include <stdexcept>
#include <string>

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "foundation/PrefabPool.h"
#include "stacking/IStackableDatabase.h"
#include "stacking/Stackable.h"

GS_REGISTER_TYPE(game::ServiceStackableSpawner)

namespace game {

void ServiceStackableSpawner::OnCreate() {
    Locator::Single<IStackableSpawner>().Attach(this);
}

void ServiceStackableSpawner::OnDestroy() {
    Locator::Single<IStackableSpawner>().Detach(this);
}

Stackable& ServiceStackableSpawner::Spawn(StackableId id) {
    IStackableDatabase* database = Locator::Resolve<IStackableDatabase>();
    if (!database) throw std::logic_error("no stackable database is attached");
    // A kind without an entry throws from the lookup itself.
    Stackable* prefab = database->GetPrefab(id);
    if (!prefab) {
        const auto name = engine::EnumName(id);
        throw std::out_of_range("the stackable database has no template for " +
                                (name.empty() ? std::to_string(int32_t(id)) : std::string(name)));
    }
    PrefabPool<Stackable>& pool = PrefabPool<Stackable>::Instance(*prefab);
    Stackable& item = pool.Spawn();
    // A reused item still has the scale and kind of its last use, so Build must run on every
    // spawn. It leaves Ready false: a stack refuses the item until Init places it.
    item.Build(&pool, id);
    return item;
}

} // namespace game
