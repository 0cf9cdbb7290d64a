#pragma once

#include <glm/glm.hpp>

#include "stacking/StackableId.h"

namespace game {

class AQuest;
class StackComponent;

// Where a person goes next for a quest about items, judging by what the stations show: to an
// emitter or a converter that makes the kind asked for, bringing a converter its sources first,
// and to a bin or drop point first when the items carried are in the way of the next pick-up.
class ItemErrands {
public:
    struct Target {
        glm::vec3 at{0.0f};
        // Close enough, on the ground [world units].
        float within = 0.5f;
    };

    // The next stop for an item quest (QuestStackCount, QuestMemoSourceCount,
    // QuestMemoResultCount) with `carried` the player's stack; false for other quests and when
    // no station in the level can help.
    static bool ForQuest(AQuest& quest, StackComponent& carried, Target& out);
    // The next stop to come by an item of kind `want`; false when no station makes it.
    static bool Fetch(StackableId want, StackComponent& carried, Target& out) {
        return Fetch(want, carried, out, 0);
    }

private:
    static bool Fetch(StackableId want, StackComponent& carried, Target& out, int depth);
    static bool ClearFor(StackableId keep, StackComponent& carried, Target& out);
};

} // namespace game
