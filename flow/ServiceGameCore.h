#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Transient.h"
#include "foundation/Fsm.h"
#include "progression/IGameCore.h"
#include "reactive/ObservableData.h"

namespace game {

class SGameAbstract;

// Owns the level number and the game-flow state machine: init, level load, level start, level
// play, level win, and back to level load.
class ServiceGameCore : public engine::Component, public IGameCore {
public:
    ServiceGameCore();
    ~ServiceGameCore() override;

    // The current level, from 0; persisted under "Level". [Limits: 0 <= Level <= MaxLevel]
    ObservableData<int> Level;
    // Far beyond what anyone plays: a stored level above it can only come from a damaged or
    // edited store, and winning it stays there instead of wrapping to a negative level.
    static constexpr int MaxLevel = 1'000'000;
    // The name of the state last entered ("SGameInit" ...), for views and diagnostics.
    ObservableData<std::string> StateName;
    // Why the last level load failed (file, object path, field and problem); empty while none has.
    ObservableData<std::string> LoadFailure;

    void FinishLevel() override;
    SGameAbstract* State() const;

    static void Describe(engine::TypeBuilder<ServiceGameCore>& t);

protected:
    void OnCreate() override { StartGame(); }

private:
    void StartGame();

    // Made in OnCreate.
    engine::Transient<std::unique_ptr<Fsm<ServiceGameCore*, SGameAbstract>>> _fsm;
};

// Resolution for a screen of width × height: 720 wide, the height keeping the aspect ratio.
struct Resolution {
    int width, height;
};
Resolution GameResolution(int screenWidth, int screenHeight);

} // namespace game
