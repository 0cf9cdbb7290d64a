#pragma once

#include "engine/core/Ref.h"
#include "quests/AQuest.h"

namespace game {

class ModelParkingPointUsed;

// Done while a used spot is empty (or, with `invert`, while a car stands on it).
class QuestParkingEmpty : public AQuest {
public:
    engine::Ref<ModelParkingPointUsed> parking;
    bool invert = false;

    bool Done() override;

    static void Describe(engine::TypeBuilder<QuestParkingEmpty>& t);
};

} // namespace game
