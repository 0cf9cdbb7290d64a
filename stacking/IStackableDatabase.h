#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "stacking/StackableId.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class Stackable;

// What one kind of item is made from and how much room it takes in a stack.
struct StackableDefinition {
    // The item template of the kind (empty until one is set).
    engine::Ref<Stackable> Prefab;
    // The capacity one item of the kind uses.
    int32_t Weight = 1;

    static void Describe(engine::TypeBuilder<StackableDefinition>& t);
};

// Item templates and weights by kind.
class IStackableDatabase {
public:
    virtual ~IStackableDatabase() = default;
    // The kind's item template; null while its entry names none. A kind without an entry is a
    // configuration error: throws std::out_of_range.
    virtual Stackable* GetPrefab(StackableId id) = 0;
    // The kind's weight; throws std::out_of_range for a kind without an entry.
    virtual int GetWeight(StackableId id) = 0;
};

} // namespace game
