#pragma once

#include <memory>
#include <vector>

#include "progression/NodeLevelInfo.h"
#include "progression/ProgressionNode.h"
#include "reactive/ModelBehaviour.h"

namespace game {

// Base of station behaviours tied to a ProgressionNode asset. ANodeContent<> has the node's
// level; ANodeContent<TLevelData> adds a tuning record per level.
template <class TLevelData = void>
class ANodeContent;

template <>
class ANodeContent<void> : public ModelBehaviour {
public:
    std::shared_ptr<ProgressionNode> node;

    // node->NodeLevel(); throws std::logic_error without a node.
    ObservableData<int>& NodeLevel();
    // node->NodeUpgraded(); throws std::logic_error without a node.
    ObservableChannel& NodeUpgraded();
    // The level, or 0 without a node.
    int Level() { return node ? node->NodeLevel().Value() : 0; }

    static void Describe(engine::TypeBuilder<ANodeContent>& t);

private:
    ObservableData<int>* FindNodeLevel() { return node ? &node->NodeLevel() : nullptr; }
    ObservableChannel* FindNodeUpgraded() { return node ? &node->NodeUpgraded() : nullptr; }
};

template <class TLevelData>
class ANodeContent : public ANodeContent<void> {
public:
    std::vector<TLevelData> levels;

    // The record of the node's current level (read afresh each time).
    TLevelData LevelData() { return LevelRecord(levels, Level()); }

    static void Describe(engine::TypeBuilder<ANodeContent>& t) {
        t.template Base<ANodeContent<void>>().Field("levels", &ANodeContent::levels);
    }
};

} // namespace game
