#pragma once

#include "engine/core/Component.h"
#include "engine/reflect/Reflect.h"
#include "loot/ILootAnimations.h"

namespace game {

// Plays streams of notes. The waits between launches shrink from 100 ms by a fifth each time
// (integer milliseconds) down to 4 ms, on unscaled time, so a paused game still plays them; a
// stream of 50 notes is launched within 649 ms.
class ServiceLootAnimations : public engine::Component, public ILootAnimations {
public:
    // The most notes in one stream.
    static constexpr int MaxNotes = 50;

    engine::Task<> Animate(LootEntry prefab, engine::Transform& src, engine::Transform& dest) override;

    static void Describe(engine::TypeBuilder<ServiceLootAnimations>& t) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace game
