#pragma once

#include "cars/ServiceType.h"

namespace engine {
class Transform;
}

namespace game {

class ModelCar;

// A station where a car stops for one service, as conveyors, tow trucks, dirty cars and the part
// converters beside it see it.
class IServicePoint {
public:
    virtual ~IServicePoint() = default;
    // The point's own transform.
    virtual engine::Transform& Transform() = 0;
    virtual ::game::ServiceType ServiceType() = 0;
    // No car is in service here.
    virtual bool IsEmpty() = 0;
    // Offers a car; true if the point took it.
    virtual bool SetCar(ModelCar& car) = 0;
    // Dirty cars wait at this point while it refuses them.
    virtual bool GetWaitOnLevelZero() = 0;
    // Built, and a conveyor takes the cars on from here.
    virtual bool IsConveyorReady() = 0;
    // The node is built (level above 0).
    virtual bool IsBuilded() = 0;
    // A car is in service and every part of this point's service has come off it.
    virtual bool AllDetached() = 0;
    // A car is in service and still has a used part of this point's service on.
    virtual bool HasUsed() = 0;
};

} // namespace game
