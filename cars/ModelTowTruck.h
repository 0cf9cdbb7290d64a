#pragma once

#include <memory>

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"
#include "foundation/Fsm.h"
#include "reactive/ModelBehaviour.h"
#include "tween/EZ.h"

namespace engine {
class Object;
class SplinePath;
} // namespace engine

namespace game {

template <class T>
class PrefabPool;
class IServicePoint;
class ModelCar;
class ModelParkingPointUsed;
class STowTruckAbstract;
class TowTruckPaths;

// A tow truck on one trip: it takes a random car onto its bed, drives in along the route's entry
// path, hops the car down onto the nearest empty used spot, and drives out along the exit path
// back into its pool. It only moves on frames when neither another truck nor the player is in
// front of it. At the end of the entry path with no empty spot, it waits there with the car until
// one empties; it never sets a car down onto another.
//   Pooled --Init--> Enter (--no spot: waits at the end--) --> Unload --> Exit --> Pooled
class ModelTowTruck : public ModelBehaviour {
public:
    // Along a path, path-length units per second [Limits: > 0].
    float speed = 5.0f;
    // Where the carried car sits on the bed; without one, the truck's own origin.
    engine::Ref<engine::Object> carAnchor;

    engine::Transient<PrefabPool<ModelTowTruck>*> Pool;
    engine::Transient<std::unique_ptr<::game::Fsm<ModelTowTruck*, STowTruckAbstract>>> Fsm;
    // The car on the bed.
    engine::Ref<ModelCar> Content;
    engine::Ref<TowTruckPaths> Paths;
    // The spot the car is being hopped down onto; no other truck picks it meanwhile.
    engine::Ref<ModelParkingPointUsed> HopTarget;

    void Build(PrefabPool<ModelTowTruck>* pool) { Pool = pool; }
    // Starts a trip on `paths`: at the start of its entry path with a fresh random car.
    void Init(TowTruckPaths& paths);
    // Once a frame, from the runner.
    void LateTick();
    // Places the truck at normalised position `t` of `path` (clamped to its ends), looking along it.
    void Evaluate(const engine::SplinePath& path, float t);
    // Out of play with its car, if it still carries one. Idempotent.
    void Remove();
    // Sits the carried car on the bed.
    void HoldCar();

    // The nearest empty used spot that no other truck is hopping a car onto and no car stands on; on equal
    // distance the one met later in the spots' order. Null when there is none.
    ModelParkingPointUsed* NearestEmptySpot() const;
    // A car stands on the spot though it is no longer the spot's (hooked, not yet dragged off).
    bool CarStandsOn(const ModelParkingPointUsed& spot) const;
    // Another truck, or the player, within `length` ahead of a ray one unit above the truck, from
    // its centre and, with `sides`, one unit to either side.
    bool Blocked(bool sides) const;

    // Takes the car off the bed and hops it in 0.3 s, along an arc one unit high, onto the
    // nearest empty spot; false (and nothing changes) when there is none.
    bool StartHop();
    // The car that is hopping down, if one is.
    ModelCar* HoppingCar() const;

    STowTruckAbstract* State() const;

    // Every truck in play.
    static ::game::Filter<ModelTowTruck>& Filter();
    // The service points, as trucks look at them.
    static ::game::Filter<IServicePoint>& ServicePoints();

    static void Describe(engine::TypeBuilder<ModelTowTruck>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // The hop has landed on `spot`: the car is set down there, or back on the bed if the spot
    // was taken meanwhile.
    void EndHop(ModelParkingPointUsed* spot);

    engine::Transient<EZ> _hop;
    engine::Transient<engine::Ref<ModelCar>> _hopCar;
    // The machine of the last trip, let go of from inside one of its states.
    engine::Transient<std::unique_ptr<::game::Fsm<ModelTowTruck*, STowTruckAbstract>>> _retired;
};

} // namespace game
