#include "cars/ModelCarCustomer.h"

#include "cars/CarCustomerCashierPoint.h"
#include "cars/CarCustomerWaitingPoint.h"
#include "cars/ModelCar.h"
#include "cars/ModelParkingPointFixed.h"
#include "cars/SCarCustomerStates.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "foundation/PrefabPool.h"
#include "loot/LootableDefinition.h"

GS_REGISTER_TYPE(game::ModelCarCustomer)

namespace game {

namespace {
// A destination is looked for on the mesh this far around the point asked for.
constexpr float kSampleDistance = 2.2f;
// The customer turns towards where it walks once it moves faster than this [m/s].
constexpr float kTurnAbove = 0.5f;
// Share of the way the facing turns towards the walking direction each frame.
constexpr float kTurnShare = 0.1f;
} // namespace

void ModelCarCustomer::Describe(engine::TypeBuilder<ModelCarCustomer>& t) {
    t.Base<ModelBehaviour>()
        .Field("visualVariants", &ModelCarCustomer::visualVariants)
        .Member("Speed", &ModelCarCustomer::Speed)
        .Member("TriggerHappy", &ModelCarCustomer::TriggerHappy);
}

::game::Filter<ModelCarCustomer>& ModelCarCustomer::Customers() {
    return Locator::Filter<ModelCarCustomer>();
}

void ModelCarCustomer::OnCreate() {
    if (GetObject().IsTemplate() || visualVariants.empty()) return;
    engine::Object* look = Helper::GetRandomItem(visualVariants).Get();
    if (!look) return;
    engine::Object& visual = engine::World::Current().Instantiate(*look, &GetObject());
    visual.GetTransform().SetLocalPosition(glm::vec3(0.0f));
    visual.GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
}

void ModelCarCustomer::OnDisable() {
    // Deactivated by anything but Remove (its scene going): it is no longer in play.
    Customers().Remove(this);
}

engine::NavAgent* ModelCarCustomer::Agent() {
    if (!_lookedForAgent) {
        _lookedForAgent = true;
        _agent = GetComponent<engine::NavAgent>();
    }
    return _agent.Get();
}

void ModelCarCustomer::Init(PrefabPool<ModelCarCustomer>* pool, engine::Object* enter,
                            engine::Object& waitingPoint, CarCustomerCashierPoint& cashierPoint,
                            std::shared_ptr<LootableDefinition> loot) {
    _prefabPool = pool;
    Enter = enter;
    WaitingPoint = &waitingPoint;
    CashierPoint = &cashierPoint;
    auto* place = waitingPoint.GetComponent<CarCustomerWaitingPoint>();
    waitingCollider = place ? place->waitingPlace : engine::Ref<engine::Collider>();
    lootType = std::move(loot);
    isConstantSpeed = false;
    waitForKeys = false;
    Speed.SetValue(0.0f);
    const engine::Transform& from = enter           ? enter->GetTransform()
                                    : Content.Get() ? Content->GetTransform()
                                                    : GetTransform();
    GetTransform().SetPositionAndRotation(from.Position(), from.Rotation());
    if (engine::NavAgent* agent = Agent()) agent->Warp(from.Position());
    Spot = nullptr;
    Customers().Add(this);
    _retired.reset();
    _fsm = std::make_unique<Fsm<ModelCarCustomer*, SCarCustomerAbstract>>(
        this, std::make_unique<SCarCustomerInit>());
}

SCarCustomerAbstract* ModelCarCustomer::State() const {
    return _fsm ? _fsm->State() : nullptr;
}

bool ModelCarCustomer::HasCar() const {
    const ModelCar* car = Content.Get();
    return car && car->GetObject().ActiveInHierarchy();
}

void ModelCarCustomer::Tick() {
    if (!_fsm) return;
    // Its car left play another way (a level going, a test): nothing is left to wait for, and
    // nothing is paid for it.
    if (!HasCar()) {
        Remove();
        return;
    }
    engine::NavAgent* agent = Agent();
    const glm::vec3 velocity = agent ? agent->Velocity() : glm::vec3(0.0f);
    if (isConstantSpeed)
        Speed.SetValue(1.0f);
    else
        Speed.SetValue(agent && agent->speed > 0.0f ? glm::length(velocity) / agent->speed : 0.0f);
    if (glm::length(velocity) > kTurnAbove) {
        engine::Transform& t = GetTransform();
        const glm::vec3 flat = glm::normalize(glm::vec3(velocity.x, 0.0f, velocity.z));
        const glm::vec3 forward = t.Forward() + (flat - t.Forward()) * kTurnShare;
        if (glm::dot(forward, forward) > 1e-8f)
            t.SetRotation(engine::LookRotation(glm::normalize(forward), glm::vec3(0, 1, 0)));
    }
    _fsm->State()->Tick();
}

void ModelCarCustomer::SetDestination(const glm::vec3& position) {
    engine::NavAgent* agent = Agent();
    if (!agent || !agent->IsOnNavMesh()) return;
    engine::NavHit hit;
    if (engine::NavMesh::SamplePosition(position, kSampleDistance, &hit) &&
        agent->SetDestination(hit.position))
        return;
    isConstantSpeed = false;
    agent->SetDestination(GetTransform().Position());
}

void ModelCarCustomer::SetSpot(ModelParkingPointFixed* spot) {
    Spot = spot;
}

void ModelCarCustomer::Remove() {
    Spot = nullptr;
    Customers().Remove(this);
    if (waitForKeys) {
        // A customer gone from the desk frees it for the next one.
        if (CarCustomerCashierPoint* point = CashierPoint.Get()) point->IsBusy = false;
        waitForKeys = false;
    }
    // The state machine may be running this very call: it is let go of at the next Init.
    if (_fsm) _retired.reset(_fsm.release());
    Content = nullptr;
    if (!GetObject().ActiveSelf()) return;
    if (PrefabPool<ModelCarCustomer>* pool = _prefabPool) {
        if (GetObject().Parent() == pool->Holder()) {
            pool->Remove(this);
            return;
        }
    }
    GetObject().SetActive(false);
}

} // namespace game
