/*
 * Answers template and weight lookups by kind from a map filled as serialized data. Both getters
 * go through Find, so a kind without an entry throws, while an entry without a template comes back
 * as null for the caller to check. Other code reaches it through the IStackableDatabase slot.
 */
#include "stacking/ServiceStackableDatabase.h"

#include <stdexcept>
#include <string>

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "foundation/SerializedDatabase.h"
#include "stacking/Stackable.h"

GS_REGISTER_TYPE(game::ServiceStackableDatabase)

namespace game {

void StackableDefinition::Describe(engine::TypeBuilder<StackableDefinition>& t) {
    // A weight of 0 is in range; such items never use up a stack's capacity, which is why Pick
    // also limits the slots.
    t.Field("Prefab", &StackableDefinition::Prefab).Field("Weight", &StackableDefinition::Weight).AtLeast(0);
}

void ServiceStackableDatabase::Describe(engine::TypeBuilder<ServiceStackableDatabase>& t) {
    t.Field("Data", &ServiceStackableDatabase::Data);
}

void ServiceStackableDatabase::OnCreate() {
    Locator::Single<IStackableDatabase>().Attach(this);
}

void ServiceStackableDatabase::OnDestroy() {
    Locator::Single<IStackableDatabase>().Detach(this);
}

void ServiceStackableDatabase::Validate() {
    DictionaryKeyValidator::ValidateKeys(Data, StackableDefinition{});
}

const StackableDefinition& ServiceStackableDatabase::Find(StackableId id) const {
    auto it = Data.find(id);
    if (it == Data.end()) {
        const auto name = engine::EnumName(id);
        // A number that is no enumerator has an empty name, so the message shows the number
        // itself: 5 reads "no entry for 5".
        throw std::out_of_range("the stackable database has no entry for " +
                                (name.empty() ? std::to_string(int32_t(id)) : std::string(name)));
    }
    return it->second;
}

Stackable* ServiceStackableDatabase::GetPrefab(StackableId id) {
    return Find(id).Prefab.Get();
}

int ServiceStackableDatabase::GetWeight(StackableId id) {
    return Find(id).Weight;
}

} // namespace game
