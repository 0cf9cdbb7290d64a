#pragma once

#include <vector>

#include "cars/IConveyor.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"

namespace game {

class ModelCar;

// A line along the world's x axis ending at the conveyor's own x. Every late frame each car on it,
// from the last put on to the first: past the end, it goes to an empty fixed spot (or waits);
// with something within queueStep ahead of it (a ray 1 unit up), it waits; else it rolls on and
// is offered to each service point it has just passed (within 1 unit past the point's x, z within
// conveyourDistance) whose service it still needs.
class ModelConveyor : public engine::Component, public IConveyor {
public:
    // Free distance a car needs ahead of it to move [Limits: > 0].
    float queueStep = 5.0f;
    // World units per second [Limits: >= 0].
    float moveSpeed = 5.0f;
    // A service point whose z is within this of a car's z can take it [Limits: >= 0].
    float conveyourDistance = 8.0f;

    ModelConveyor();

    engine::Transform& Transform() override { return GetTransform(); }
    void Push(ModelCar& car) override;

    // The cars on the line, in the order they were put on.
    const std::vector<engine::Ref<ModelCar>>& Cars() const { return _cars; }

    // Every active conveyor.
    static ::game::Filter<IConveyor>& Filter();

    static void Describe(engine::TypeBuilder<ModelConveyor>& t);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    void OnUnload();
    // One car's step; true when it has left the line.
    bool Step(ModelCar& car, float dt);

    engine::Transient<std::vector<engine::Ref<ModelCar>>> _cars;
    engine::Transient<bool> _reportedNoSpot;
    engine::Subscription _onUnload;
};

} // namespace game
