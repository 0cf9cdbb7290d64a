#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"
#include "progression/ALevelNodeContent.h"
#include "reactive/ObservableData.h"
#include "stacking/StackableId.h"
#include "tween/EZ.h"

namespace engine {
class Object;
}

namespace game {

class Stackable;

// Takes unwanted items out of every carrier that comes to it: one item of each listed kind per
// carrier, nudged forward for 0.3 s, then thrown in an arc into the box. Works whether or not
// its node is built; runs by itself once a frame, after the frame's regular updates.
class GarbageBox : public ALevelNodeContent<> {
public:
    // Reach around the interaction point, on the ground, strictly less [Limits: >= 0].
    float radius = 1.0f;
    // Kinds it takes, in order.
    std::vector<StackableId> sourceIds;
    // Where carriers stand (the box itself when not set).
    engine::Ref<engine::Object> interactionPoint;

    // The player carries something the box takes.
    ObservableData<bool> CanInteract{false};

    GarbageBox();

    // Items are being nudged on their way in; the box waits for them.
    bool InAnim() const { return !_nudges.empty(); }

    // Every enabled box.
    static ::game::Filter<GarbageBox>& Filter();

    static void Describe(engine::TypeBuilder<GarbageBox>& t);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;
    // Items still being nudged go back to their pools at once.
    void OnDestroy() override;

private:
    struct Nudge {
        engine::Ref<Stackable> item;
        EZ tween;
    };
    void Take(Stackable& item);
    void Throw(Stackable& item);

    engine::Transient<std::vector<Nudge>> _nudges;
};

} // namespace game
