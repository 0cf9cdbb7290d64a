/*
 * Tops up a crew whenever the node's level changes. OnLevel compares the workers hired so far with
 * the level's amount and instantiates only the difference, placing each at a random spot around
 * the spawner. The list of hired workers serves both as that count and as the record of what
 * OnDestroy must destroy.
 */
#include "service_points/ModelWorkerSpawner.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/reflect/Reflect.h"
#include "service_points/ModelWorker.h"

GS_REGISTER_TYPE(game::ModelWorkerSpawner)

namespace game {

namespace {
// A point of the unit ball, uniformly.
glm::vec3 InsideUnitSphere() {
    // Draws from the enclosing cube and rejects points outside the ball, which keeps the spread
    // even; about 52% of draws pass, so two tries are typical.
    for (;;) {
        const glm::vec3 p(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                          engine::Random::Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
} // namespace

void ModelWorkerSpawner::Describe(engine::TypeBuilder<ModelWorkerSpawner>& t) {
    t.Base<ALevelNodeContent<WorkerSpawnerLevelData>>().Field("prefab", &ModelWorkerSpawner::prefab);
}

void ModelWorkerSpawner::OnCreate() {
    // Without a node there is no level to follow, so nobody is hired.
    if (!Node()) return;
    NodeLevel().Subscribe(ObservableData<int>::Callback::Bind<&ModelWorkerSpawner::OnLevel>(this), _level);
}

void ModelWorkerSpawner::OnLevel(const int&) {
    const int amount = LevelData().amount;
    // With 1 worker hired and an amount of 3, the loop below makes 2; with an amount of 1 or less,
    // nothing happens.
    if (int(_workers.size()) >= amount) return;
    ModelWorker* original = prefab.Get();
    if (!original) {
        // Level changes can bring this path up repeatedly, but the message is logged once per
        // spawner.
        if (!_reported)
            engine::LogError("ModelWorkerSpawner on '" + GetObject().Name() +
                             "': prefab: not set; it hires no one");
        _reported = true;
        return;
    }
    engine::World& world = GetWorld();
    const engine::Transform& at = GetTransform();
    while (int(_workers.size()) < amount) {
        engine::Object& o = world.Instantiate(original->GetObject());
        // The model may be a switched-off worker of the scene that carries its station's references.
        if (!o.ActiveSelf()) o.SetActive(true);
        auto* worker = o.GetComponent<ModelWorker>();
        const glm::vec3 offset = InsideUnitSphere();
        // Dropping the height keeps the worker level with the spawner and at most one unit away
        // from it.
        worker->Init(at.Position() + glm::vec3(offset.x, 0.0f, offset.z), at.Rotation());
        _workers.emplace_back(worker);
    }
}

void ModelWorkerSpawner::OnDestroy() {
    // Unsubscribing first means that no level change can hire into the list while it is being
    // emptied.
    _level.Reset();
    for (auto& w : _workers)
        if (ModelWorker* worker = w.Get()) GetWorld().Destroy(worker->GetObject());
    _workers.clear();
}

} // namespace game
