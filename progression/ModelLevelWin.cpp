/*
 * Ends the level some time after its node is built. The level handler starts a delayed task, and
 * the task asks the game core to finish.
 */
#include "progression/ModelLevelWin.h"

#include "engine/core/World.h"
#include "foundation/Locator.h"
#include "progression/IGameCore.h"
#include "progression/ModelLevelNode.h"

GS_REGISTER_TYPE(game::ModelLevelWin)

namespace game {

namespace {

engine::Task<> FinishLevelAfter(float seconds) {
    // Delay takes milliseconds: 1.5 seconds become 1500.
    co_await engine::Delay(double(seconds) * 1000.0, engine::Clock::Scaled);
    // The core is looked up after the wait, so no pointer is held across it; without one nothing
    // happens.
    if (auto* core = Locator::Resolve<IGameCore>()) core->FinishLevel();
}

} // namespace

void ModelLevelWin::Describe(engine::TypeBuilder<ModelLevelWin>& t) {
    t.Base<ALevelNodeContent<>>().Field("delay", &ModelLevelWin::delay).AtLeast(0);
}

void ModelLevelWin::OnCreate() {
    if (!Node()) return;
    NodeLevel().Subscribe(ObservableData<int>::Callback::Bind<&ModelLevelWin::OnLevel>(this), _level);
}

void ModelLevelWin::OnLevel(const int& level) {
    if (level < 1) return;
    // The level's event is re-raised whenever the parent changes; one finish is enough.
    if (_finishing && GetWorld().Tasks().IsRunning(_finishing)) return;
    // The id is kept so that a repeated level event can tell that the task is still running.
    _finishing = engine::Spawn(FinishLevelAfter(delay), this);
}

} // namespace game
