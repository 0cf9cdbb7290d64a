#pragma once

#include "engine/core/Ref.h"
#include "quests/AQuest.h"
#include "stacking/StackableId.h"

namespace game {

class ModelStackableConverterMemo;

// The converter's shelf of kind `id` holds at least `count` items.
class QuestMemoSourceCount : public AQuest {
public:
    engine::Ref<ModelStackableConverterMemo> convertor;
    StackableId id{};
    int count = 0;

    // False while no converter is set (or it is gone).
    bool Done() override;

    static void Describe(engine::TypeBuilder<QuestMemoSourceCount>& t);
};

} // namespace game
