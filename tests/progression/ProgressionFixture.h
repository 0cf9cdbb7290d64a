/*
 * The fakes stand in for services and record what they were asked to do, so a test can compare the
 * calls afterwards. The fixture clears the preferences, registers two currencies as resources and
 * then creates the balance service, so a test starts with no stored progress. Load puts a JSON
 * scene into the test world, and Find and Get then look its objects up by path, throwing when
 * nothing matches so that a misspelt path ends the test with a clear message.
 */
#pragma once

// Fakes and a fixture shared by the progression tests: a player, note streams that take a few
// frames, a rewarded service that calls back when told, interstitial pacing and a game core that
// count calls; the real balance service; level scenes written as JSON text.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/tasks/Task.h"
#include "foundation/Locator.h"
#include "loot/ILootAnimations.h"
#include "loot/LootableBalance.h"
#include "loot/LootableDefinition.h"
#include "player/IInterstitial.h"
#include "player/IRewarded.h"
#include "progression/IGameCore.h"
#include "quests/TriggerHitbox.h"
#include "stacking/IPlayer.h"
#include "tests/common/FakeServices.h"
#include "tests/common/TestWorld.h"

namespace progression_test {

using namespace game;

using game::testing::AFakeService;
using game::testing::FakePlayer;

// Each stream takes `frames` frames to launch its notes.
struct FakeAnimations : AFakeService<ILootAnimations> {
    // Names and the guid are stored as strings, so a record can still be read after the objects it
    // describes are gone.
    struct Call {
        std::string kind;
        int amount;
        std::string from, to;
        uint64_t frame;
    };
    std::vector<Call> calls;
    int frames = 3;
    int finished = 0;

    engine::Task<> Animate(LootEntry e, engine::Transform& src, engine::Transform& dest) override {
        calls.push_back({e.type ? e.type->guid : "", e.amount, src.GetObject().Name(),
                         dest.GetObject().Name(), engine::Time::Get().FrameCount()});
        // The task writes to this counter when it ends, so the fake has to outlive the streams it
        // started.
        return Launch(frames, &finished);
    }
    // With frames = 3 the loop waits for three frames and only then counts the stream as finished;
    // with 0 it counts without waiting.
    static engine::Task<> Launch(int frames, int* finished) {
        for (int i = 0; i < frames; ++i)
            co_await engine::NextFrame();
        ++*finished;
    }
};

struct FakeRewarded : AFakeService<IRewarded> {
    ObservableData<bool> ready{true};
    // Show only stores the callback. No reward is given until the test invokes the stored action,
    // which lets it look at the state in between.
    std::vector<engine::Action> shown;
    ObservableData<bool>& Ready() override { return ready; }
    void Show(engine::Action onReward) override { shown.push_back(onReward); }
};

struct FakeInterstitial : AFakeService<IInterstitial> {
    int resets = 0;
    void ResetIdle() override { ++resets; }
    void UpdateLastAd() override {}
};

struct FakeGameCore : AFakeService<IGameCore> {
    std::vector<double> finishedAt; // scaled time of each FinishLevel
    void FinishLevel() override { finishedAt.push_back(engine::Time::Get().ScaledTime()); }
};

// A clean store, one currency ("Definitions/Money", guid "money") and the real balance service.
class ProgressionTest : public engine::testing::TestWorld {
protected:
    std::shared_ptr<LootableDefinition> money = std::make_shared<LootableDefinition>();
    std::shared_ptr<LootableDefinition> gems = std::make_shared<LootableDefinition>();
    LootableBalance* balance = nullptr;

    ProgressionTest() {
        // Cleared before the balance service is made below, so no amount left by an earlier test
        // can be picked up.
        engine::Prefs::Get().DeleteAll();
        money->name = "Definitions/Money";
        money->guid = "money";
        money->iconLabel = "cash";
        gems->name = "Definitions/Gems";
        gems->guid = "gems";
        gems->iconLabel = "gem";
        engine::Resources::Add(money->name, money);
        engine::Resources::Add(gems->name, gems);
        balance = &Make("balance").AddComponent<LootableBalance>();
    }
    ~ProgressionTest() override { engine::AssetDatabase::Get().ForgetTemplates(); }

    // Creates the objects of a scene written as JSON text ({"objects": [...]}).
    void Load(std::string_view objects) {
        // The counter gives each loaded scene its own path, "Scenes/Level1" and then
        // "Scenes/Level2", while the name stays "Level".
        engine::Scene& scene = world().CreateScene("Level", "Scenes/Level" + std::to_string(++_scenes), 3);
        engine::AssetDatabase::Get().LoadSceneText("level.json", objects, scene);
    }
    // The path starts with the name of a root object. Scenes and roots are tried in order and the
    // first match wins, so duplicate names hide later objects.
    engine::Object& Find(std::string_view path) {
        for (engine::Scene* s : world().LoadedScenes())
            for (engine::Object* root : s->RootObjects())
                if (engine::Object* o = FindBelow(*root, path)) return *o;
        throw std::runtime_error("no object " + std::string(path));
    }
    template <class T>
    T& Get(std::string_view path) {
        T* c = Find(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no component on " + std::string(path));
        return *c;
    }
    int Money() { return balance->GetAmount(*money); }

private:
    // Matches one path segment per level: for "Pad/Zone" the object must be named "Pad", and
    // "Zone" is then tried on its children. A child that leads nowhere returns null and the next
    // sibling is tried, so siblings may share a name.
    static engine::Object* FindBelow(engine::Object& o, std::string_view path) {
        const size_t slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        if (o.Name() != head) return nullptr;
        // This has to come before the loop: without a slash, slash + 1 wraps round to 0 and the
        // children would be searched for the same path again.
        if (slash == std::string_view::npos) return &o;
        for (engine::Transform* child : o.GetTransform().Children())
            if (engine::Object* found = FindBelow(child->GetObject(), path.substr(slash + 1))) return found;
        return nullptr;
    }
    int _scenes = 0;
};

} // namespace progression_test
