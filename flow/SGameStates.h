#pragma once

#include <string>

#include "engine/tasks/Task.h"
#include "foundation/Fsm.h"
#include "player/JoystickState.h"

namespace game {

class ServiceGameCore;

// Base of the game-flow states. Every state reaches its services through the Locator when it
// needs them; missing optional services are skipped.
class SGameAbstract : public AState<ServiceGameCore*, SGameAbstract> {
public:
    virtual void FinishLevel() {}
    virtual const char* Name() const = 0;

protected:
    // Runs an asynchronous step owned by the game core; it ends with the core.
    void Run(engine::Task<> step);
    // Still the machine's current state (an awaited step resumes only to find out).
    bool IsCurrent() const;
};

class SGameInit : public SGameAbstract {
public:
    const char* Name() const override { return "SGameInit"; }
    void Enter() override;

private:
    engine::Task<> Wait();
};

class SGameLevelLoad : public SGameAbstract {
public:
    const char* Name() const override { return "SGameLevelLoad"; }
    void Enter() override;

private:
    engine::Task<> Load();
};

// A level that could not be loaded: the splash says what failed and stays up. The frame loop
// goes on (a window stays responsive and can be closed), but the game goes no further.
class SGameLevelLoadFailed : public SGameAbstract {
public:
    const char* Name() const override { return "SGameLevelLoadFailed"; }
    void Enter() override;
};

class SGameLevelStart : public SGameAbstract {
public:
    const char* Name() const override { return "SGameLevelStart"; }
    void Enter() override;
};

class SGameLevelPlay : public SGameAbstract {
public:
    const char* Name() const override { return "SGameLevelPlay"; }
    void Enter() override;
    void Exit() override;
    void FinishLevel() override;
    void OnJoystick(JoystickState state);
};

class SGameLevelWin : public SGameAbstract {
public:
    const char* Name() const override { return "SGameLevelWin"; }
    void Enter() override;
};

} // namespace game
