// Whole-game runs: the real start scene, global services and level scenes, headless, driven only
// through the input a person gives (joystick drags and taps on the claim button).
#include <algorithm>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/platform/PublisherSdk.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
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
#include "progression/ModelLevelWin.h"
#include "progression/QuestNodeLevel.h"
#include "progression/ServiceLevelProgress.h"
#include "quests/IUIQuestQueue.h"
#include "quests/QuestEventAddCoins.h"
#include "quests/QuestResCount.h"
#include "quests/QuestVisitTrigger.h"
#include "quests/ServiceQuestQueue.h"
#include "quests/TriggerHitbox.h"
#include "reactive/VMImage.h"
#include "services/ModelUISettings.h"
#include "tests/common/TestWorld.h"

namespace {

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
        auto* window = Locator::Resolve<IUIQuestQueue>();
        if (window && window->ClaimVisible().Value() && window->Visible().Value()) {
            ReleaseStick();
            if (clock().Now() >= _nextTap && Tap("BtnClaim")) _nextTap = clock().Now() + 0.4;
        } else if (glm::vec3 target; CurrentTarget(target)) {
            WalkTowards(target, 0.4f);
        } else {
            ReleaseStick();
        }
        world().Step();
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

struct LevelCase {
    int level;
    const char* scene;
    friend void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.scene; }
};

// The zone whose hit box is switched on, if any.
bool HitboxOn(ModelLevelNodeTrigger& zone) {
    for (TriggerHitbox* box : TriggerHitbox::Filter().Items())
        if (box->GetComponentInParent<ModelLevelNodeTrigger>() == &zone) return true;
    return false;
}

class LevelScene : public GameRun, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelScene, HasAPlayerMoneyAChainOfNodesWithZonesQuestsThroughThemAndAWinNode) {
    ASSERT_TRUE(Boot(GetParam().level));
    EXPECT_EQ(world().ActiveScene().Path(), GetParam().scene);

    // The player: the level's own, walking on the navigation mesh, with a body of mesh parts.
    ModelPlayer* player = Player();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetObject().GetScene(), &world().ActiveScene());
    ASSERT_TRUE(player->lootType);
    EXPECT_EQ(player->lootType->guid, "money");
    EXPECT_TRUE(player->Transform().GetObject().GetComponentInChildren<engine::MeshRenderer>());

    // Nodes: 5 to 8 of them in one tree, ids unique, each with its pay zone and a price.
    const std::vector<ModelLevelNode*> nodes = InLevel<ModelLevelNode>();
    ASSERT_GE(nodes.size(), 5u);
    ASSERT_LE(nodes.size(), 8u);
    std::set<std::string> ids;
    int roots = 0, cost = 0;
    for (ModelLevelNode* n : nodes) {
        EXPECT_TRUE(ids.insert(n->id).second) << "id used twice: " << n->id;
        EXPECT_TRUE(n->UI()) << n->id << " has no pay zone";
        ASSERT_TRUE(n->NextUpgrade()) << n->id;
        for (const LootEntry& e : n->NextUpgrade()->cost)
            cost += e.amount;
        if (!n->parent)
            ++roots;
        else
            EXPECT_NE(std::find(nodes.begin(), nodes.end(), n->parent.Get()), nodes.end()) << n->id;
        EXPECT_EQ(n->UI()->CanPurchase.Value(), !n->parent)
            << n->id << ": only the root is on offer at first";
        EXPECT_EQ(HitboxOn(*n->UI()), !n->parent) << n->id << ": an unavailable zone is switched off";
    }
    EXPECT_EQ(roots, 1);
    EXPECT_EQ(InLevel<ModelLevelNodeTrigger>().size(), nodes.size());
    ASSERT_EQ(InLevel<ModelLevelWin>().size(), 1u);
    EXPECT_TRUE(InLevel<ModelLevelWin>()[0]->Node());

    // The progress bar counts every node.
    const auto progress = InLevel<ServiceLevelProgress>();
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0]->modelLevelNodes.size(), nodes.size());

    // Quests lead through every node, and what they hand out plus the gifts pays for them all.
    ServiceQuestQueue* quests = Quests();
    ASSERT_TRUE(quests);
    EXPECT_GE(quests->Quests().size(), nodes.size());
    std::set<const ModelLevelNode*> asked;
    int rewards = 0;
    for (const auto& q : quests->Quests()) {
        if (auto* n = dynamic_cast<QuestNodeLevel*>(q.Get())) asked.insert(n->node.Get());
        if (auto* c = dynamic_cast<QuestEventAddCoins*>(q.Get())) rewards += c->amount;
    }
    EXPECT_EQ(asked.size(), nodes.size());
    EXPECT_TRUE(dynamic_cast<QuestResCount*>(quests->Current()))
        << "the level opens with picking up its gift";

    // The gift lies in a money pile from the start.
    int gifts = 0;
    for (ModelLootableStack* pile : InLevel<ModelLootableStack>()) {
        EXPECT_EQ(pile->Amount.Value(), pile->startAmount);
        gifts += pile->startAmount;
    }
    EXPECT_GT(gifts, 0);
    EXPECT_GE(rewards + gifts, cost);
}

TEST_P(LevelScene, CanBeWonWithTheJoystickAndTheClaimButtonAlone) {
    ASSERT_TRUE(Boot(GetParam().level));
    const int level = Core()->Level.Value();
    int bestQuest = 0;
    const double end = clock().Now() + 240.0;
    while (Core()->Level.Value() == level && clock().Now() < end) {
        if (ServiceQuestQueue* q = Quests()) bestQuest = std::max(bestQuest, q->QuestProgress().Value());
        PlayOneFrame();
    }
    ASSERT_EQ(Core()->Level.Value(), level + 1) << "stuck after quest " << bestQuest;
    EXPECT_EQ(engine::Prefs::Get().GetInt("Level"), level + 1);
    EXPECT_EQ(Balance(), 0) << "the balance is cleared when the level is won";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelScene,
                         ::testing::Values(LevelCase{0, "Scenes/-BUILD-/Level1"},
                                           LevelCase{1, "Scenes/-BUILD-/Level2"}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level + 1); });

// Walking into the first zone with its price in hand builds it: the bar fills over the zone's
// duration, the money goes and the station appears.
TEST_F(GameRun, StandingInTheFirstZoneWithTheGiftBuildsItsStation) {
    ASSERT_TRUE(Boot(0));
    ModelLevelNode* root = nullptr;
    for (ModelLevelNode* n : InLevel<ModelLevelNode>())
        if (!n->parent) root = n;
    ASSERT_TRUE(root);
    const int price = root->NextUpgrade()->cost[0].amount;
    // The station's body: the node's meshes that are not part of its zone.
    auto stationShown = [&] {
        std::vector<engine::MeshRenderer*> shown;
        root->GetObject().GetComponentsInChildren(shown, false);
        return std::any_of(shown.begin(), shown.end(), [](engine::MeshRenderer* r) {
            return !r->GetComponentInParent<ModelLevelNodeTrigger>();
        });
    };
    EXPECT_FALSE(stationShown()) << "nothing stands there before it is built";

    // Pick up the gift first.
    ASSERT_TRUE(StepUntil(
        [&] {
            PlayOneFrame();
            return Balance() >= price;
        },
        20.0));
    ReleaseStick();
    // Into the zone and stay there.
    ModelLevelNodeTrigger* zone = root->UI();
    const int before = Balance();
    float fillSeen = 0.0f;
    ASSERT_TRUE(StepUntil(
        [&] {
            WalkTowards(zone->GetTransform().Position(), 0.3f);
            world().Step();
            fillSeen = std::max(fillSeen, zone->Accumulation.Value());
            return root->NodeLevel().Value() == 1;
        },
        20.0));
    ReleaseStick();
    EXPECT_GT(fillSeen, 0.9f);
    EXPECT_EQ(Balance(), before - price);
    world().Step();
    EXPECT_TRUE(stationShown());
    EXPECT_FALSE(HitboxOn(*zone)) << "a built node's zone goes away";
    EXPECT_EQ(engine::Prefs::Get().GetInt("building_" + root->id), 1);
}

} // namespace

namespace {

// The settings window opens from the HUD's button and takes the pointer while it is up: a drag
// does not walk the avatar, and letting go on the dimmed backdrop closes it, as does its close
// button.
TEST_F(GameRun, TheSettingsWindowTakesThePointerWhileItIsUp) {
    ASSERT_TRUE(Boot(0));
    auto* settings = dynamic_cast<ModelUISettings*>(Locator::Resolve<IUISettings>());
    ASSERT_TRUE(settings);
    const glm::vec3 start = Player()->Transform().Position();
    auto drag = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            WalkTowards(start + glm::vec3(0, 0, 5), 0.1f);
            world().Step();
        }
    };

    ASSERT_TRUE(Tap("BtnSettings"));
    StepFrames(2);
    EXPECT_TRUE(settings->Visible.Value());
    drag(30);
    EXPECT_TRUE(settings->Visible.Value());
    EXPECT_LT(glm::length(Player()->Transform().Position() - start), 0.01f) << "the window takes the drag";
    ReleaseStick();
    StepFrames(2);
    EXPECT_FALSE(settings->Visible.Value()) << "letting go on the backdrop closes it";

    ASSERT_TRUE(Tap("BtnSettings"));
    StepFrames(2);
    ASSERT_TRUE(Tap("BtnHide", "Close"));
    StepFrames(2);
    EXPECT_FALSE(settings->Visible.Value());
    drag(30);
    EXPECT_GT(glm::length(Player()->Transform().Position() - start), 1.0f);
}

} // namespace
