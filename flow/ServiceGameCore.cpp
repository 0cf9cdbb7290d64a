/*
 * Connects the stored level, starts the state machine and publishes the name of each state it
 * enters. A finished level is passed to the current state, which decides whether it matters.
 */
#include "flow/ServiceGameCore.h"

#include <algorithm>

#include "engine/reflect/Reflect.h"
#include "flow/SGameStates.h"
#include "foundation/Locator.h"
#include "reactive/ObservableUtils.h"

GS_REGISTER_TYPE(game::ServiceGameCore)

namespace game {

ServiceGameCore::ServiceGameCore() : Level(0) {}
// Defined here, where SGameAbstract is complete, because destroying the machine deletes its
// states.
ServiceGameCore::~ServiceGameCore() = default;

void ServiceGameCore::Describe(engine::TypeBuilder<ServiceGameCore>& t) {
    t.Member("Level", &ServiceGameCore::Level)
        .Member("StateName", &ServiceGameCore::StateName)
        .Member("LoadFailure", &ServiceGameCore::LoadFailure);
}

void ServiceGameCore::StartGame() {
    // The game core never detaches: a later core simply replaces it.
    Locator::Single<IGameCore>().Attach(this);
    ObservableUtils::ConnectPref(Level, "Level", 0,
                                 [](int level) { return level < 0 ? 0 : std::min(level, MaxLevel); });
    // The constructor already enters SGameInit, so State() is still null during that Enter.
    _fsm = std::make_unique<Fsm<ServiceGameCore*, SGameAbstract>>(
        this, std::make_unique<SGameInit>(), [this](SGameAbstract& s) {
            if (StateName.Value() == s.Name()) StateName.Touch();
            else StateName.SetValue(s.Name());
        });
}

void ServiceGameCore::FinishLevel() {
    if (_fsm) _fsm->State()->FinishLevel();
}

SGameAbstract* ServiceGameCore::State() const { return _fsm ? _fsm->State() : nullptr; }

Resolution GameResolution(int screenWidth, int screenHeight) {
    if (screenWidth <= 0) return {720, screenHeight};
    // A 1080 by 1920 screen gives 720 by 1280; fractions are cut off.
    return {720, static_cast<int>(static_cast<double>(screenHeight) * 720.0 / screenWidth)};
}

} // namespace game
