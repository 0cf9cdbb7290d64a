/*
 * Maps car ids to their templates and serves them through the ICarDatabase slot while the
 * component exists. GetPrefab either returns a template or throws std::out_of_range with the id in
 * the text, so callers get a plain reference and must be ready to catch.
 */
#include "cars/ServiceCarDatabase.h"

#include <stdexcept>
#include <string>

#include "cars/ModelCar.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "foundation/SerializedDatabase.h"

GS_REGISTER_TYPE(game::ServiceCarDatabase)

namespace game {

namespace {
// An id without an enum name is printed as its number, so the error text still tells which one it
// was.
std::string IdText(CarId id) {
    const auto name = engine::EnumName(id);
    return name.empty() ? std::to_string(int32_t(id)) : std::string(name);
}
} // namespace

void CarDefinition::Describe(engine::TypeBuilder<CarDefinition>& t) {
    t.Field("Prefab", &CarDefinition::Prefab);
}

void ServiceCarDatabase::Describe(engine::TypeBuilder<ServiceCarDatabase>& t) {
    t.Field("Data", &ServiceCarDatabase::Data);
}

void ServiceCarDatabase::OnCreate() {
    Locator::Single<ICarDatabase>().Attach(this);
}

void ServiceCarDatabase::OnDestroy() {
    Locator::Single<ICarDatabase>().Detach(this);
}

void ServiceCarDatabase::Validate() {
    DictionaryKeyValidator::ValidateKeys(Data, CarDefinition{});
}

ModelCar& ServiceCarDatabase::GetPrefab(CarId id) {
    auto it = Data.find(id);
    if (it == Data.end()) throw std::out_of_range("the car database has no entry for " + IdText(id));
    ModelCar* prefab = it->second.Prefab.Get();
    // An entry may exist without a template, so finding the id is not enough.
    if (!prefab) throw std::out_of_range("the car database has no template for " + IdText(id));
    return *prefab;
}

} // namespace game
