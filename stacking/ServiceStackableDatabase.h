#pragma once

#include <map>

#include "engine/core/Component.h"
#include "stacking/IStackableDatabase.h"

namespace game {

// The item template and weight of every kind, filled in the scene. Attached to the
// IStackableDatabase slot from creation to destruction.
class ServiceStackableDatabase : public engine::Component, public IStackableDatabase {
public:
    std::map<StackableId, StackableDefinition> Data;

    Stackable* GetPrefab(StackableId id) override;
    int GetWeight(StackableId id) override;

    // Editor completion: gives every kind that has no entry one without a template and of
    // weight 1; existing entries stay as they are.
    void Validate();

    static void Describe(engine::TypeBuilder<ServiceStackableDatabase>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    const StackableDefinition& Find(StackableId id) const;
};

} // namespace game
