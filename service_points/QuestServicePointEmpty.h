#pragma once

#include "engine/core/Ref.h"
#include "progression/ALevelNodeContent.h"
#include "quests/AQuest.h"

namespace game {

// Done while a service point is free (or, with `revert`, while it is busy); never done when
// nodeContent is not a service point.
class QuestServicePointEmpty : public AQuest {
public:
    engine::Ref<ALevelNodeContent<>> nodeContent;
    bool revert = false;

    bool Done() override;

    static void Describe(engine::TypeBuilder<QuestServicePointEmpty>& t);
};

} // namespace game
