#pragma once

#include <glm/glm.hpp>

#include "foundation/Fsm.h"

namespace game {

class ModelCarCustomer;

// A car customer's state; Tick runs once a frame after the customer's own step.
class SCarCustomerAbstract : public AState<ModelCarCustomer*, SCarCustomerAbstract> {
public:
    virtual void Tick() {}
    virtual const char* Name() const = 0;

protected:
    ModelCarCustomer& Customer() const { return *Context(); }
    // Full 3D distance from the customer to `target`.
    float DistanceTo(const glm::vec3& target) const;
};

// Passes on to GoWaiting at once.
class SCarCustomerInit : public SCarCustomerAbstract {
public:
    void Enter() override;
    const char* Name() const override { return "SCarCustomerInit"; }
};

// Walks to a spot beside the waiting point (up to a unit to either side along its right).
class SCarCustomerGoWaiting : public SCarCustomerAbstract {
public:
    void Enter() override;
    void Tick() override;
    const char* Name() const override { return "SCarCustomerGoWaiting"; }

private:
    glm::vec3 _target{0.0f};
};

// Wanders in the waiting area, pausing 5-7 s between walks, and claims its car once it is the
// first one for sale while its cashier point is free.
class SCarCustomerIdle : public SCarCustomerAbstract {
public:
    // A walk to a wander point is given up after this many seconds.
    static constexpr float kGiveUp = 5.0f;

    void Enter() override;
    void Tick() override;
    const char* Name() const override { return "SCarCustomerIdle"; }

    float Cooldown() const { return _waitingCooldown; }
    const glm::vec3& WanderPoint() const { return _waitingPoint; }

private:
    void Wander();
    void ClaimCheck();
    void NewPause();

    glm::vec3 _waitingPoint{0.0f};
    // Above 0: standing, seconds left; below 0: walking to _waitingPoint, seconds spent, negated.
    float _waitingCooldown = 0.0f;
};

// Walks to the cashier point; there, takes the key once some cashier can give it (two seconds of
// handing over; interruptions pause the ring).
class SCarCustomerGoCashier : public SCarCustomerAbstract {
public:
    // Ring fill per second of handing over.
    static constexpr float kFillRate = 0.5f;

    void Enter() override;
    void Tick() override;
    const char* Name() const override { return "SCarCustomerGoCashier"; }
};

class SCarCustomerCheers : public SCarCustomerAbstract {
public:
    static constexpr float kCheerSeconds = 1.2f;

    void Enter() override;
    void Tick() override;
    const char* Name() const override { return "SCarCustomerCheers"; }

private:
    float _cheerTime = 0.0f;
};

// Pays the car's price: notes fly to the cashier point's pile and the money lands there 0.6 s
// later, once.
class SCarCustomerGiveMoney : public SCarCustomerAbstract {
public:
    static constexpr float kFlySeconds = 0.6f;

    void Enter() override;
    void Tick() override;
    const char* Name() const override { return "SCarCustomerGiveMoney"; }

private:
    int _cost = 0;
    float _flyTime = 0.0f;
};

// Walks to the car at a steady pace and drives off with it.
class SCarCustomerGoSpot : public SCarCustomerAbstract {
public:
    static constexpr float kReach = 2.5f;

    void Enter() override;
    void Tick() override;
    const char* Name() const override { return "SCarCustomerGoSpot"; }
};

} // namespace game
