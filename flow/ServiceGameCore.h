#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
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
    // Copied from its template before it starts: the machine is made in OnCreate.
    ServiceGameCore(const ServiceGameCore& other);
    ~ServiceGameCore() override;

    // The current level, from 0; persisted under "Level". [Limits: 0 <= Level <= MaxLevel]
    ObservableData<int> Level;
    // Far beyond what anyone plays: a stored level above it can only come from a damaged or
    // edited store, and winning it stays there instead of wrapping to a negative level.
    static constexpr int MaxLevel = 1'000'000;
    // The name of the state last entered ("SGameInit" ...), for views and diagnostics.
    ObservableData<std::string> StateName;

    void FinishLevel() override;
    SGameAbstract* State() const;

    static void Describe(engine::TypeBuilder<ServiceGameCore>& t);

protected:
    void OnCreate() override { StartGame(); }

private:
    void StartGame();

    std::unique_ptr<Fsm<ServiceGameCore*, SGameAbstract>> _fsm;
};

// Resolution for a screen of width × height: 720 wide, the height keeping the aspect ratio.
struct Resolution {
    int width, height;
};
Resolution GameResolution(int screenWidth, int screenHeight);

} // namespace game
