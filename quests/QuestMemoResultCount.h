#pragma once

#include "engine/core/Ref.h"
#include "quests/AQuest.h"

namespace game {

class ModelStackableConverterMemo;

// The converter's output column holds at least `count` items.
class QuestMemoResultCount : public AQuest {
public:
    engine::Ref<ModelStackableConverterMemo> convertor;
    int count = 0;

    // False while no converter is set (or it is gone).
    bool Done() override;

    static void Describe(engine::TypeBuilder<QuestMemoResultCount>& t);
};

} // namespace game
