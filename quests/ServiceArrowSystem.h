#pragma once

#include <unordered_map>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/core/Transient.h"
#include "engine/render/LineRenderer.h"
#include "quests/IArrowSystem.h"
#include "quests/TutorPointer.h"

namespace game {

// Floor arrows from the arrow anchor to each target and a hovering pointer per pointer target,
// taken from pools and placed once per frame in the post-late-update pass, after everything else
// has moved. The queue calls Add/AddPointer every frame while its quest runs and Remove/
// RemovePointer once it is done: every operation is idempotent.
class ServiceArrowSystem : public engine::Component, public IArrowSystem {
public:
    // Height of both ends of every arrow line [units].
    float vOffset = 1.0f;
    // A pointer whose target is farther than this from the player is in compass pose [units].
    float compassDistance = 5.0f;
    // Speed of a pose change [pose-fractions per second of game time].
    float movePointerSpeed = 1.5f;
    engine::Ref<engine::LineRenderer> arrowPrefab;
    engine::Ref<TutorPointer> tutorPointer;

    void Add(TargetList targets) override;
    void Remove(TargetList targets) override;
    void SetAnchor(engine::Object& anchor) override { _anchor = &anchor; }
    void AddPointer(engine::Object& target) override;
    void RemovePointer(engine::Object& target) override;

    // Live arrows and pointers (tests, screenshots).
    size_t ArrowCount() const { return _data.size(); }
    size_t PointerCount() const { return _pointerData.size(); }
    engine::LineRenderer* ArrowOf(const engine::Object& target) const;
    TutorPointer* PointerOf(const engine::Object& target) const;

    // Where a pointer stands in compass pose, for a player at `player` and a target at `target`:
    // 6 units from the player towards the target and 1 unit up.
    static glm::vec3 CompassPoint(const glm::vec3& player, const glm::vec3& target);
    // Forward = world up, up = from the target towards the player.
    static glm::quat CompassRotation(const glm::vec3& player, const glm::vec3& target);
    // Spherical interpolation of two points as vectors from the origin: magnitudes linearly,
    // directions along the great arc.
    static glm::vec3 SlerpVector(const glm::vec3& a, const glm::vec3& b, float t);

    static void Describe(engine::TypeBuilder<ServiceArrowSystem>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Tick();
    void PlaceArrow(engine::LineRenderer& line, const glm::vec3& target);
    void MovePointer(TutorPointer& pointer, const glm::vec3& player, const glm::vec3& target);

    using Key = engine::Ref<engine::Object>;
    engine::Transient<std::unordered_map<Key, engine::Ref<engine::LineRenderer>>> _data;
    engine::Transient<std::unordered_map<Key, engine::Ref<TutorPointer>>> _pointerData;
    engine::Ref<engine::Object> _anchor;
    engine::Subscription _tick;
};

} // namespace game
