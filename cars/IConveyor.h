#pragma once

namespace engine {
class Transform;
}

namespace game {

class ModelCar;

// The car conveyor as the winch and the service points see it.
class IConveyor {
public:
    virtual ~IConveyor() = default;
    // The conveyor's own transform: cars are aligned with it before they are pushed.
    virtual engine::Transform& Transform() = 0;
    // Appends the car to the line.
    virtual void Push(ModelCar& car) = 0;
};

} // namespace game
