#pragma once

// The fixture of whole-level tests: the real start scene, global services and level scenes,
// headless, driven only through the input a person gives (joystick drags and taps on the claim
// button).

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/CarErrands.h"
#include "app/ItemErrands.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/platform/PublisherSdk.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInputBridge.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "flow/SGameStates.h"
#include "flow/ServiceGameCore.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "loot/ILootableBalance.h"
#include "loot/LootableDefinition.h"
#include "loot/ModelLootableStack.h"
#include "player/ModelPlayer.h"
#include "progression/ModelLevelNode.h"
#include "progression/ModelLevelNodeTrigger.h"
#include "progression/QuestNodeLevel.h"
#include "quests/IUIQuestQueue.h"
#include "quests/QuestVisitTrigger.h"
#include "quests/ServiceQuestQueue.h"
#include "reactive/VMImage.h"
#include "tests/common/TestWorld.h"

namespace e2e {

using namespace game;

constexpr int kStick = 0, kTapper = 1;

// Boots the game from an empty store at a given level and plays it with injected input.
class GameRun : public engine::testing::TestWorld {
protected:
    GameRun() {
        engine::UiScreen::Reset();
        world().System<engine::UiSystem>();
        engine::Prefs::Get().DeleteAll();
        engine::AssetDatabase::Get().ForgetTemplates();
        engine::SceneManager::Get().LoadBuildList();
        engine::Input::Attach(world());
    }

    // Until the play state of `level` (counted from 0), or false after a minute.
    bool Boot(int level) {
        engine::Prefs::Get().SetInt("Level", level);
        engine::PublisherSdk::Get().Start();
        engine::SceneManager::Get().LoadScene("Scenes/Start");
        return StepUntil([] { return Playing(); }, 60.0);
    }
    template <class Pred>
    bool StepUntil(Pred done, double seconds) {
        const double end = clock().Now() + seconds;
        while (!done() && clock().Now() < end)
            world().Step();
        return done();
    }

    static ServiceGameCore* Core() { return dynamic_cast<ServiceGameCore*>(Locator::Resolve<IGameCore>()); }
    static bool Playing() {
        ServiceGameCore* core = Core();
        return core && core->State() && std::string(core->State()->Name()) == "SGameLevelPlay";
    }
    static ModelPlayer* Player() { return dynamic_cast<ModelPlayer*>(Locator::Resolve<IPlayer>()); }
    static ServiceQuestQueue* Quests() {
        return dynamic_cast<ServiceQuestQueue*>(Locator::Resolve<IQuestQueue>());
    }
    static int Balance() {
        ModelPlayer* p = Player();
        auto* balance = Locator::Resolve<ILootableBalance>();
        return p && p->lootType && balance ? balance->GetAmount(*p->lootType) : 0;
    }

    // Every component of type T in the level scene.
    template <class T>
    std::vector<T*> InLevel() {
        std::vector<T*> out, here;
        for (engine::Object* root : world().ActiveScene().RootObjects()) {
            here.clear();
            root->GetComponentsInChildren(here, true);
            out.insert(out.end(), here.begin(), here.end());
        }
        return out;
    }

    // --- the player's hands ---

    // Holds the joystick and drags it so that the avatar heads for `target`; true on arrival.
    bool WalkTowards(const glm::vec3& target, float within) {
        const glm::vec3 me = Player()->Transform().Position();
        glm::vec3 d = target - me;
        d.y = 0.0f;
        if (glm::length(d) <= within) {
            ReleaseStick();
            return true;
        }
        const glm::vec3 local = glm::inverse(Player()->GetTransform().Rotation()) * glm::normalize(d);
        const glm::vec2 origin(engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.78f);
        if (!_stickDown) engine::Input::InjectPointerDown(kStick, origin);
        _stickDown = true;
        engine::Input::InjectPointerMove(kStick,
                                         origin + glm::normalize(glm::vec2(local.x, -local.z)) * 160.0f);
        return false;
    }
    void ReleaseStick() {
        if (!_stickDown) return;
        const glm::vec2 origin(engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.78f);
        engine::Input::InjectPointerUp(kStick, origin);
        _stickDown = false;
    }
    // Taps the visible button whose click goes to `method` (the one named `name`, if given); false
    // when there is none.
    bool Tap(const std::string& method, const std::string& name = "") {
        std::vector<VMImageClick*> buttons;
        for (engine::Object* root : world().PersistentScene().RootObjects()) {
            std::vector<VMImageClick*> here;
            root->GetComponentsInChildren(here, false);
            buttons.insert(buttons.end(), here.begin(), here.end());
        }
        for (VMImageClick* b : buttons) {
            auto* rect = b->GetComponent<engine::RectTransform>();
            if (b->method != method || !rect || !b->GetObject().ActiveInHierarchy()) continue;
            if (!name.empty() && b->GetObject().Name() != name) continue;
            const glm::vec2 p = rect->Rect().Center();
            engine::Input::InjectPointerDown(kTapper, p);
            engine::Input::InjectPointerUp(kTapper, p);
            return true;
        }
        return false;
    }

    // One frame of play: claim what is done, else walk to what the current quest asks for, else
    // pick up money lying around.
    void PlayOneFrame() {
        Steer();
        world().Step();
    }
    // The input of one frame of play.
    void Steer() {
        auto* window = Locator::Resolve<IUIQuestQueue>();
        if (window && window->ClaimVisible().Value() && window->Visible().Value()) {
            ReleaseStick();
            if (clock().Now() >= _nextTap && Tap("BtnClaim")) _nextTap = clock().Now() + 0.4;
        } else if (ItemErrands::Target errand; ItemErrand(errand)) {
            WalkTowards(errand.at, errand.within);
        } else if (glm::vec3 target; AffordableBuild() && CurrentTarget(target)) {
            WalkTowards(target, 0.4f);
        } else if (ItemErrands::Target car; Player() && CarErrands::Next(Player()->Stack(), car)) {
            WalkTowards(car.at, car.within);
        } else if (glm::vec3 target; !AffordableBuild() && CarPile(target)) {
            WalkTowards(target, 0.3f);
        } else if (glm::vec3 target; CurrentTarget(target)) {
            WalkTowards(target, 0.4f);
        } else {
            ReleaseStick();
        }
    }
    // The current quest is a build the balance pays for (or no build at all).
    bool AffordableBuild() {
        ServiceQuestQueue* quests = Quests();
        auto* q = quests ? dynamic_cast<QuestNodeLevel*>(quests->Current()) : nullptr;
        const NodeLevelInfo* step = q && q->node ? q->node->NextUpgrade() : nullptr;
        if (!step) return true;
        int cost = 0;
        for (const LootEntry& c : step->cost)
            cost += c.amount;
        return Balance() >= cost;
    }
    // The fullest pile the level's cars filled, while saving up for a build.
    bool CarPile(glm::vec3& out) {
        int most = 0;
        for (ModelLootableStack* pile : InLevel<ModelLootableStack>())
            if (pile->Amount.Value() > most && pile->startAmount == 0 &&
                pile->GetObject().ActiveInHierarchy()) {
                most = pile->Amount.Value();
                out = pile->GetTransform().Position();
            }
        return most > 0;
    }
    // Items the current quest asks for: fetched from the station that makes them, brought where
    // they go.
    bool ItemErrand(ItemErrands::Target& out) {
        ServiceQuestQueue* quests = Quests();
        AQuest* quest = quests ? quests->Current() : nullptr;
        return quest && Player() && ItemErrands::ForQuest(*quest, Player()->Stack(), out);
    }
    bool CurrentTarget(glm::vec3& out) {
        ServiceQuestQueue* quests = Quests();
        AQuest* quest = quests ? quests->Current() : nullptr;
        if (auto* q = dynamic_cast<QuestNodeLevel*>(quest); q && q->node)
            if (ModelLevelNodeTrigger* zone = q->node->UI(); zone && zone->GetObject().ActiveInHierarchy()) {
                out = zone->GetTransform().Position();
                return true;
            }
        if (dynamic_cast<QuestVisitTrigger*>(quest)) {
            out = quest->GetTransform().Position();
            return true;
        }
        float best = 1e9f;
        for (ModelLootableStack* pile : ModelLootableStack::Filter().Items())
            if (pile->Amount.Value() > 0) {
                const float d =
                    Helper::SqrDistance(Player()->Transform().Position(), pile->GetTransform().Position());
                if (d < best) {
                    best = d;
                    out = pile->GetTransform().Position();
                }
            }
        return best < 1e9f;
    }

private:
    engine::UiInputBridge _bridge;
    bool _stickDown = false;
    double _nextTap = 0.0;
};

} // namespace e2e
