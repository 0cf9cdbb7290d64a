#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "progression/LevelDataRecords.h"
#include "reactive/ModelBehaviour.h"

namespace game {

class ModelLevelNode;

// Base of every station behaviour that belongs to a level node. ALevelNodeContent<> has the
// node and its level; ALevelNodeContent<TLevelData> adds a tuning record per level. Stations of
// every folder derive from it, so this header names the node only by declaration and includes
// nothing above the lowest of them.
template <class TLevelData = void>
class ALevelNodeContent;

template <>
class ALevelNodeContent<void> : public ModelBehaviour {
public:
    // The nearest ModelLevelNode on this object or its ancestors (inactive ones too), cached;
    // null when the content was placed outside any node.
    ModelLevelNode* Node();
    // Node()->NodeLevel(); throws std::logic_error without a node.
    ObservableData<int>& NodeLevel();
    // Node()->NodeUpgraded(); throws std::logic_error without a node.
    ObservableChannel& NodeUpgraded();
    // The level, or 0 without a node.
    int Level();

    static void Describe(engine::TypeBuilder<ALevelNodeContent>& t);

private:
    // For views bound by name: empty without a node rather than an error.
    ObservableData<int>* FindNodeLevel();
    ObservableChannel* FindNodeUpgraded();

    // Found on first use.
    engine::Transient<engine::Ref<ModelLevelNode>> _node;
};

template <class TLevelData>
class ALevelNodeContent : public ALevelNodeContent<void> {
public:
    // Entry k tunes node level k + 1.
    std::vector<TLevelData> levels;

    // The record of the node's current level (read afresh each time).
    TLevelData LevelData() { return LevelRecord(levels, Level()); }

    static void Describe(engine::TypeBuilder<ALevelNodeContent>& t) {
        t.template Base<ALevelNodeContent<void>>().Field("levels", &ALevelNodeContent::levels);
    }
};

// The quest event of a station that has just finished serving a car.
struct EventPointServiceDone {
    engine::Ref<ALevelNodeContent<>> nodeContent;
    explicit EventPointServiceDone(ALevelNodeContent<>* station) : nodeContent(station) {}
};

} // namespace game
