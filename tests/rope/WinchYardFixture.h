#pragma once

// The winch in a yard of its own (WinchYard.json beside this file): a winch on its node with its
// rope, the conveyor it feeds, a used spot in the yard, the node that hires the winch hand, and
// the player walked by joystick states as the joystick sends them.

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cars/ICarSpawner.h"
#include "cars/ModelCar.h"
#include "cars/ModelConveyor.h"
#include "cars/ModelParkingPointUsed.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/LineRenderer.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "player/ModelPlayer.h"
#include "progression/ModelLevelNode.h"
#include "rope/ModelNodedRope.h"
#include "rope/ModelWinch.h"
#include "rope/RopeHolderComponent.h"
#include "tests/common/CarLine.h"
#include "tests/common/TestWorld.h"

namespace game::testing {

inline std::string ReadBeside(const char* name) {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WinchYardTest : public engine::testing::TestWorld {
protected:
    engine::Scene* scene = nullptr;
    ModelWinch* winch = nullptr;
    ModelNodedRope* rope = nullptr;
    ModelConveyor* conveyor = nullptr;
    ModelParkingPointUsed* spot = nullptr;
    ModelLevelNode* crew = nullptr;
    ModelPlayer* player = nullptr;
    RopeHolderComponent* hand = nullptr;

    WinchYardTest() {
        engine::Prefs::Get().DeleteAll();
        LoopUtil::Install();
        CarLine::MakeServices(world());
    }
    void SetUp() override { Load(); }

    // The yard, its text changed by `edit` first.
    void Load(const std::function<std::string(std::string)>& edit = {}) {
        std::string text = ReadBeside("WinchYard.json");
        if (edit) text = edit(text);
        scene = &world().CreateScene("WinchYard", "Scenes/WinchYard", 3);
        engine::AssetDatabase::Get().LoadSceneText("WinchYard.json", text, *scene);
        winch = Find<ModelWinch>("WinchNode/Winch");
        rope = winch->Rope();
        conveyor = Find<ModelConveyor>("Conveyor");
        spot = Find<ModelParkingPointUsed>("YardSpot");
        crew = Find<ModelLevelNode>("CrewNode");
    }

    template <class T>
    T* Find(const std::string& path) {
        for (engine::Object* root : scene->RootObjects()) {
            const std::string name = root->Name();
            if (path == name) return root->GetComponent<T>();
            if (path.rfind(name + "/", 0) == 0) {
                engine::Transform* t = root->GetTransform().Find(path.substr(name.size() + 1));
                return t ? t->GetObject().GetComponent<T>() : nullptr;
            }
        }
        return nullptr;
    }

    // The player, from the shipped template, standing at `at`.
    void MakePlayer(const glm::vec3& at) {
        engine::Object& o =
            world().Instantiate(engine::AssetDatabase::Get().LoadTemplate("templates/Player"), at, glm::quat(1, 0, 0, 0));
        player = o.GetComponent<ModelPlayer>();
        hand = o.GetComponentInChildren<RopeHolderComponent>();
    }

    // A car set down on the yard spot, nose towards the garage, as a tow truck leaves it.
    ModelCar& ParkCar() {
        ModelCar& car = *Locator::Resolve<ICarSpawner>()->Spawn(CarId::CarRustyPurple);
        car.Init();
        car.GetTransform().SetPositionAndRotation(spot->GetTransform().Position(), glm::quat(1, 0, 0, 0));
        spot->Content = engine::Ref<ModelCar>(&car);
        return car;
    }

    // One frame of the stick pushed towards `to` (full tilt), as the joystick reports a drag.
    void Stick(const glm::vec3& to) {
        const glm::vec3 d = to - player->GetTransform().Position();
        const glm::vec2 v = glm::length(glm::vec2(d.x, d.z)) > 1e-3f ? glm::normalize(glm::vec2(d.x, d.z)) : glm::vec2(0);
        // Screen up is the world's forward (+z) for this unturned player.
        player->OnJoystick({v, JoystickEvent::Move});
        StepFrames(1);
    }
    void LetGo() {
        player->OnJoystick({glm::vec2(0), JoystickEvent::Release});
        StepFrames(1);
    }
    // Walks towards `to` until `done` or `seconds` pass; whether `done` came.
    template <class Done>
    bool WalkUntil(const glm::vec3& to, float seconds, Done done) {
        for (int f = 0; f < int(seconds * 60); ++f) {
            if (done()) return true;
            Stick(to);
        }
        return done();
    }
    template <class Done>
    bool WaitUntil(float seconds, Done done) {
        for (int f = 0; f < int(seconds * 60); ++f) {
            if (done()) return true;
            StepFrames(1);
        }
        return done();
    }
};

} // namespace game::testing
