#pragma once

// Fakes of the game's services that tests of several folders ask for, and the base the others
// are made on.

#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "foundation/Locator.h"
#include "loot/LootableDefinition.h"
#include "stacking/ICamera.h"
#include "stacking/ILevelLoader.h"
#include "stacking/IPlayer.h"

namespace game::testing {

// A fake of the service behind interface I, on an object: it holds I's Locator slot from its
// creation (its object first active) to its destruction.
template <class I>
class AFakeService : public engine::Component, public I {
protected:
    void OnCreate() override { Locator::Single<I>().Attach(this); }
    void OnDestroy() override { Locator::Single<I>().Detach(this); }
};

// Sees the points with |x| < halfWidth (everything, unless set), nothing while hidden.
struct FakeCamera : AFakeService<ICamera> {
    bool hidden = false;
    float halfWidth = std::numeric_limits<float>::infinity();
    engine::Camera& Camera() override { throw std::logic_error("no engine camera in tests"); }
    engine::Transform& Transform() override { return GetTransform(); }
    void Look(CameraState&) override {}
    void Focus(CameraState&) override {}
    void Unfocus(CameraState&) override {}
    bool CantSee(const engine::Transform& point) override {
        return hidden || std::abs(point.Position().x) >= halfWidth;
    }
};

// Records what the game asks of the player: "start", "focus" and "clear" calls, joystick states
// and every SetWorkAnimation. Carries nothing.
struct FakePlayer : AFakeService<IPlayer> {
    std::vector<std::string> calls;
    std::vector<JoystickState> states;
    std::vector<bool> work;
    std::shared_ptr<LootableDefinition> lootType = std::make_shared<LootableDefinition>();
    bool haveSpace = true;

    bool Working() const { return !work.empty() && work.back(); }

    engine::Transform& Transform() override { return GetTransform(); }
    void OnJoystick(JoystickState s) override { states.push_back(s); }
    void FocusCamera() override { calls.push_back("focus"); }
    void StartAnimation() override { calls.push_back("start"); }
    void SetWorkAnimation(bool state) override { work.push_back(state); }
    bool HaveStackable(std::span<const StackableId>) override { return false; }
    bool HaveSpace(int) override { return haveSpace; }
    void ClearBalance(const LootableDefinition&) override { calls.push_back("clear"); }
    std::shared_ptr<LootableDefinition> GetLootType() override { return lootType; }
    bool HaveAnyStack() override { return false; }
    bool HaveOnlyId(StackableId) override { return true; }
};

// A level loader whose unload the test raises itself (unload.Invoke()); loads nothing.
struct FakeLevelLoader : AFakeService<ILevelLoader> {
    ObservableChannel unload;
    ObservableChannel& OnUnload() override { return unload; }
    engine::Task<> LoadLevel(int) override { co_return; }
};

} // namespace game::testing
