#pragma once

#include "foundation/Fsm.h"

namespace engine {
class SplinePath;
class Transform;
} // namespace engine

namespace game {

class ModelTowTruck;

// A tow truck's state; LateTick runs once a frame from the runner.
class STowTruckAbstract : public AState<ModelTowTruck*, STowTruckAbstract> {
public:
    virtual void LateTick() {}
    virtual const char* Name() const = 0;

protected:
    ModelTowTruck& Truck() const { return *Context(); }
};

// Drives the entry path with the car on the bed; at its end, waits for an empty used spot.
class STowTruckEnter : public STowTruckAbstract {
public:
    // `from`: where on the path to start (1: back at the end, after a spot was taken).
    explicit STowTruckEnter(float from = 0.0f) : _progress(from) {}

    void Enter() override;
    void LateTick() override;
    const char* Name() const override { return "STowTruckEnter"; }

    float Progress() const { return _progress; }

    engine::Transform* Transform = nullptr;

private:
    float _progress = 0.0f;
    float _splineLength = 0.0f;
    float _deltaMultiplier = 0.0f;
};

// Hops the car down onto the nearest empty used spot; the hop's end moves on to Exit.
class STowTruckUnload : public STowTruckAbstract {
public:
    void Enter() override;
    const char* Name() const override { return "STowTruckUnload"; }
};

// Drives the exit path empty, then goes back to its pool.
class STowTruckExit : public STowTruckAbstract {
public:
    void Enter() override;
    void LateTick() override;
    const char* Name() const override { return "STowTruckExit"; }

    float Progress() const { return _progress; }

private:
    float _progress = 0.0f;
    float _splineLength = 0.0f;
    float _deltaMultiplier = 0.0f;
};

// Speed over a path's length, as a share of the path per second; 0 for a path without length.
float PathRate(float speed, const engine::SplinePath& path, float& length);

} // namespace game
