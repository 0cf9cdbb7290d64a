#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "quests/AQuestCount.h"

namespace game {

class ModelLevelNode;

// Asks for a node to reach a level; lights the node's zone hint while it is the current quest.
class QuestNodeLevel : public AQuestCount {
public:
    engine::Ref<ModelLevelNode> node;
    int nodeLevelReq = 1;
    bool showProgress = false;

    bool ShowProgress() override { return showProgress; }
    // The node's level; 0 without a node.
    int Current() override;
    int Target() override { return nodeLevelReq; }
    void Enter() override;
    void Exit() override;
    // `arrowTargets`, or else the node's pay zone.
    TargetList GuideTargets() override;

    static void Describe(engine::TypeBuilder<QuestNodeLevel>& t);

private:
    void SetHint(bool on);
    engine::Transient<std::vector<engine::Ref<engine::Object>>> _zone;
};

} // namespace game
