#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"
#include "progression/ALevelNodeContent.h"
#include "progression/LevelDataRecords.h"
#include "reactive/ObservableData.h"
#include "stacking/StackableId.h"
#include "tween/EZ.h"

namespace engine {
class Object;
}

namespace game {

class Stackable;
class StackComponent;

// A station that, once built, hands one item of its kind at a time to every carrier standing at
// it. The pacing is each carrier's own Ready timer with the level's cooldown, so a carrier in
// reach of two emitters is served twice as fast. Ticked by the stack runner after the stacks.
class ModelStackableEmitter : public ALevelNodeContent<StackableEmitterLevelData> {
public:
    StackableId stackableId{};
    // Where items appear; its right and forward directions shape the hand-out slide.
    engine::Ref<engine::Object> spawnPoint;
    // Compared with the squared ground distance between the interaction point and a carrier, so
    // the reach is its square root [Limits: >= 0].
    float radius = 1.0f;
    // Where carriers stand (the emitter itself when not set).
    engine::Ref<engine::Object> interactionPoint;

    // True while the emitter is disabled: a hand-out that ends then returns its item.
    engine::Transient<bool> disabling;
    // The player can take an item here now (drives the highlight).
    ObservableData<bool> CanInteract{false};

    void TickUpdate();
    // Hand-outs are sliding out; the emitter waits for them.
    bool InAnim() const { return !_handOuts.empty(); }

    // Every enabled emitter.
    static ::game::Filter<ModelStackableEmitter>& Filter();

    static void Describe(engine::TypeBuilder<ModelStackableEmitter>& t);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    // Items still sliding out go back to their pools at once.
    void OnDestroy() override;

private:
    struct HandOut {
        engine::Ref<Stackable> item;
        EZ tween;
    };

    // Once: whether the kind can be spawned and the levels give a cooldown; reports what is wrong.
    bool Usable();
    void HandOutTo(StackComponent& carrier, Stackable& item);
    void Slide(Stackable& item, float p) const;
    void Finish(Stackable& item, StackComponent* carrier);

    engine::Transient<std::vector<HandOut>> _handOuts;
    engine::Transient<int, 1> _weight;
    engine::Transient<bool> _checked;
    engine::Transient<bool> _broken;
    engine::Transient<bool> _reportedLevel;
};

} // namespace game
