// Whole-game runs: the real start scene, global services and level scenes, headless, driven only
// through the input a person gives (joystick drags and taps on the claim button).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/CarErrands.h"
#include "app/ItemErrands.h"
#include "cars/CarCustomerSystem.h"
#include "cars/ModelParkingPointFixed.h"
#include "cars/QuestParkingEmpty.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/platform/PublisherSdk.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PixelImage.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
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
#include "player/CameraState.h"
#include "player/ModelPlayer.h"
#include "progression/ModelLevelNode.h"
#include "progression/ModelLevelNodeTrigger.h"
#include "progression/ModelLevelWin.h"
#include "progression/QuestNodeLevel.h"
#include "progression/ServiceLevelProgress.h"
#include "quests/IUIQuestQueue.h"
#include "quests/QuestEventAddCoins.h"
#include "quests/QuestMemoResultCount.h"
#include "quests/QuestMemoSourceCount.h"
#include "quests/QuestPause.h"
#include "quests/QuestResCount.h"
#include "quests/QuestStackCount.h"
#include "quests/QuestVisitTrigger.h"
#include "quests/ServiceQuestQueue.h"
#include "quests/TriggerHitbox.h"
#include "reactive/VMImage.h"
#include "rope/ModelWinch.h"
#include "rope/RopeHolderComponent.h"
#include "service_points/ModelServicePointUnstack.h"
#include "service_points/QuestServicePointDoneCount.h"
#include "services/ModelUISettings.h"
#include "stacking/ICamera.h"
#include "stacking/ModelStackableConverter.h"
#include "stacking/ModelStackableConverterMemo.h"
#include "stacking/ModelStackableEmitter.h"
#include "tests/common/GlProfile.h"
#include "tests/common/TestWorld.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/RunGame.h"

namespace {

using namespace game;
using e2e::GameRun;

struct LevelCase {
    int level;
    const char* scene;
    friend void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.scene; }
};

// Quests about carried items, which neither cost nor pay.
bool IsItemQuest(const AQuest* q) {
    return dynamic_cast<const QuestStackCount*>(q) || dynamic_cast<const QuestMemoSourceCount*>(q) ||
           dynamic_cast<const QuestMemoResultCount*>(q);
}

// The zone whose hit box is switched on, if any.
bool HitboxOn(ModelLevelNodeTrigger& zone) {
    for (TriggerHitbox* box : TriggerHitbox::Filter().Items())
        if (box->GetComponentInParent<ModelLevelNodeTrigger>() == &zone) return true;
    return false;
}

// A level's money as the rules move it: gifts picked up, zones bought, quests completed in order
// (a reward is paid as its quest completes), and the game quit and started again at any moment,
// which keeps the balance, the built nodes, the quest reached and the gift flag.
struct Economy {
    struct Node {
        int parent = -1;
        int cost = 0;
    };
    struct Gift {
        int amount = 0;
        int bit = 0;
    };
    enum class Kind { Cash, Build, Free, Reward };
    struct Step {
        Kind kind = Kind::Free;
        int value = 0; // Cash: amount needed; Build: node index; Reward: amount paid
    };
    std::vector<Node> nodes;
    int winNode = -1;
    std::vector<Gift> gifts;
    std::vector<Step> quests;
    // Nodes that, all built, bring cars that pay (a service point, the winch, a parking spot);
    // each paying car adds carIncome, up to cap.
    std::vector<int> carLoop;
    int carIncome = 0;
    int cap = 0;

    // (balance, built nodes, current quest, gift flag, gifts lying)
    using State = std::tuple<int, uint32_t, int, uint32_t, uint32_t>;

    uint32_t LyingAfterLoad(int balance, uint32_t flag) const {
        uint32_t lying = 0;
        for (size_t i = 0; i < gifts.size(); ++i)
            if (gifts[i].amount > 0 && !(flag & (1u << gifts[i].bit)) && balance < gifts[i].amount)
                lying |= 1u << i;
        return lying;
    }

    // Moves from `s`; `won` is set when one of them builds the win node.
    std::vector<State> Next(const State& s, bool& won) const {
        const auto [balance, built, quest, flag, lying] = s;
        std::vector<State> out;
        for (size_t i = 0; i < gifts.size(); ++i)
            if (lying & (1u << i))
                out.emplace_back(balance + gifts[i].amount, built, quest, flag | (1u << gifts[i].bit),
                                 lying & ~(1u << i));
        for (size_t n = 0; n < nodes.size(); ++n) {
            const Node& node = nodes[n];
            if ((built >> n) & 1u || balance < node.cost) continue;
            if (node.parent >= 0 && !((built >> node.parent) & 1u)) continue;
            if (int(n) == winNode)
                won = true;
            else
                out.emplace_back(balance - node.cost, built | (1u << n), quest, flag, lying);
        }
        if (quest < int(quests.size())) {
            const Step& q = quests[size_t(quest)];
            if (q.kind == Kind::Free || (q.kind == Kind::Cash && balance >= q.value) ||
                (q.kind == Kind::Build && ((built >> q.value) & 1u)))
                out.emplace_back(balance, built, quest + 1, flag, lying);
            if (q.kind == Kind::Reward) out.emplace_back(balance + q.value, built, quest + 1, flag, lying);
        }
        bool loop = !carLoop.empty();
        for (int n : carLoop)
            loop = loop && ((built >> n) & 1u);
        if (loop && balance < cap)
            out.emplace_back(std::min(balance + carIncome, cap), built, quest, flag, lying);
        out.emplace_back(balance, built, quest, flag, LyingAfterLoad(balance, flag)); // quit and start again
        return out;
    }

    // A state reachable from a fresh start from which the level can no longer be won, described;
    // empty when there is none.
    std::string FindTrap() const {
        std::map<State, std::vector<State>> graph;
        std::set<State> winning;
        std::vector<State> todo{State(0, 0u, 0, 0u, LyingAfterLoad(0, 0u))};
        while (!todo.empty()) {
            const State s = todo.back();
            todo.pop_back();
            if (graph.count(s)) continue;
            bool won = false;
            graph[s] = Next(s, won);
            if (won) winning.insert(s);
            for (const State& n : graph[s])
                if (!graph.count(n)) todo.push_back(n);
        }
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [s, next] : graph)
                if (!winning.count(s))
                    for (const State& n : next)
                        if (winning.count(n)) {
                            winning.insert(s);
                            grew = true;
                            break;
                        }
        }
        for (const auto& [s, next] : graph)
            if (!winning.count(s)) {
                std::ostringstream os;
                os << "balance " << std::get<0>(s) << ", built nodes 0x" << std::hex << std::get<1>(s)
                   << std::dec << ", at quest " << std::get<2>(s) + 1 << ", gift flag " << std::get<3>(s)
                   << ", gifts lying 0x" << std::hex << std::get<4>(s);
                return os.str();
            }
        return {};
    }
};

class LevelScene : public GameRun, public ::testing::WithParamInterface<LevelCase> {
protected:
    // Walks to the pile the first quest points at until its gift is in the balance, without
    // claiming the quest; the quest, or null when the level does not open with one.
    QuestResCount* TakeTheGift() {
        auto* cash = dynamic_cast<QuestResCount*>(Quests()->Current());
        if (!cash || cash->arrowTargets.empty()) return nullptr;
        ModelLootableStack* gift = cash->arrowTargets[0]->GetComponent<ModelLootableStack>();
        if (!gift) return nullptr;
        const int amount = gift->startAmount;
        const bool taken = StepUntil(
            [&] {
                WalkTowards(gift->GetTransform().Position(), 0.3f);
                world().Step();
                return Balance() == amount;
            },
            30.0);
        ReleaseStick();
        return taken ? cash : nullptr;
    }
    ModelLevelNode* RootNode() {
        for (ModelLevelNode* n : InLevel<ModelLevelNode>())
            if (!n->parent) return n;
        return nullptr;
    }

    // The loaded level's nodes, gifts and quests, as the economy sees them.
    Economy ReadEconomy() {
        Economy e;
        const std::vector<ModelLevelNode*> nodes = InLevel<ModelLevelNode>();
        auto index = [&](const ModelLevelNode* n) {
            return int(std::find(nodes.begin(), nodes.end(), n) - nodes.begin());
        };
        for (ModelLevelNode* n : nodes) {
            Economy::Node node;
            node.parent = n->parent ? index(n->parent.Get()) : -1;
            if (const NodeLevelInfo* step = n->NextUpgrade())
                for (const LootEntry& c : step->cost)
                    node.cost += c.amount;
            e.nodes.push_back(node);
        }
        for (ModelLevelWin* w : InLevel<ModelLevelWin>())
            e.winNode = index(w->Node());
        // The car loop: the first node of each kind it needs.
        if (!InLevel<CarCustomerSystem>().empty()) {
            auto first = [&](auto* sample) {
                using T = std::remove_pointer_t<decltype(sample)>;
                for (T* c : InLevel<T>())
                    if (ModelLevelNode* n = c->Node()) return index(n);
                return -1;
            };
            for (int n : {first((ModelServicePointUnstack*)nullptr), first((ModelWinch*)nullptr),
                          first((ModelParkingPointFixed*)nullptr)})
                if (n >= 0 && n < int(nodes.size())) e.carLoop.push_back(n);
            e.carIncome = 100;
            for (const Economy::Node& n : e.nodes)
                e.cap += n.cost;
        }
        for (ModelLootableStack* pile : InLevel<ModelLootableStack>())
            if (pile->startAmount > 0) e.gifts.push_back({pile->startAmount, pile->startAmountBit});
        for (const auto& ref : Quests()->Quests()) {
            AQuest* q = ref.Get();
            if (auto* c = dynamic_cast<QuestResCount*>(q))
                e.quests.push_back({Economy::Kind::Cash, c->requiredAmount});
            else if (auto* b = dynamic_cast<QuestNodeLevel*>(q)) {
                EXPECT_LE(b->nodeLevelReq, 1) << "the economy knows first builds only";
                e.quests.push_back({Economy::Kind::Build, index(b->node.Get())});
            } else if (auto* r = dynamic_cast<QuestEventAddCoins*>(q))
                e.quests.push_back({Economy::Kind::Reward, r->amount});
            else if (dynamic_cast<QuestVisitTrigger*>(q) || dynamic_cast<QuestPause*>(q) || IsItemQuest(q) ||
                     dynamic_cast<QuestParkingEmpty*>(q) || dynamic_cast<QuestServicePointDoneCount*>(q))
                e.quests.push_back({Economy::Kind::Free, 0});
            else
                ADD_FAILURE() << "a quest the economy does not know: " << q->ClassName();
        }
        return e;
    }
};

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
    // Without cars, gifts and rewards must pay for everything; with them, cars earn the rest.
    if (InLevel<CarCustomerSystem>().empty()) {
        EXPECT_GE(rewards + gifts, cost);
    }
}

TEST_P(LevelScene, CanBeWonWithTheJoystickAndTheClaimButtonAlone) {
    ASSERT_TRUE(Boot(GetParam().level));
    const int level = Core()->Level.Value();
    int bestQuest = 0;
    const double end = clock().Now() + 720.0;
    while (Core()->Level.Value() == level && clock().Now() < end) {
        if (ServiceQuestQueue* q = Quests()) bestQuest = std::max(bestQuest, q->QuestProgress().Value());
        PlayOneFrame();
    }
    ASSERT_EQ(Core()->Level.Value(), level + 1) << "stuck after quest " << bestQuest;
    EXPECT_EQ(engine::Prefs::Get().GetInt("Level"), level + 1);
    EXPECT_EQ(Balance(), 0) << "the balance is cleared when the level is won";
}

// A zone's pad as drawn on the floor and its hit box are one size; a player whose feet are on the
// drawing fills it, at its rounded corner too or with the body's centre just off its edge, and one
// standing clear of it does not.
TEST_P(LevelScene, APlayerWithTheirFeetOnThePadFillsIt) {
    ASSERT_TRUE(Boot(GetParam().level));
    for (ModelLevelNodeTrigger* zone : InLevel<ModelLevelNodeTrigger>()) {
        std::vector<engine::SpriteRenderer*> sprites;
        zone->GetObject().GetComponentsInChildren(sprites, true);
        const auto pad = std::find_if(sprites.begin(), sprites.end(), [](engine::SpriteRenderer* s) {
            return s->sprite && s->sprite->name == "Sprites/ZonePad";
        });
        ASSERT_NE(pad, sprites.end()) << zone->GetObject().Name();
        const glm::mat4& m = (*pad)->GetTransform().LocalToWorldMatrix();
        const glm::vec3 drawn = glm::abs(glm::vec3(m[0]) * (*pad)->size.x) * 0.5f +
                                glm::abs(glm::vec3(m[1]) * (*pad)->size.y) * 0.5f;
        auto* box = zone->GetObject().GetComponentInChildren<engine::BoxCollider>(true);
        ASSERT_TRUE(box);
        const engine::Bounds bounds = box->WorldBounds();
        EXPECT_NEAR(bounds.Extents().x, drawn.x, 1e-3f) << zone->GetObject().Name();
        EXPECT_NEAR(bounds.Extents().z, drawn.z, 1e-3f) << zone->GetObject().Name();
        EXPECT_NEAR(bounds.Center().x, (*pad)->GetTransform().Position().x, 1e-3f);
        EXPECT_NEAR(bounds.Center().z, (*pad)->GetTransform().Position().z, 1e-3f);
    }

    ASSERT_TRUE(TakeTheGift());
    ModelLevelNodeTrigger* zone = RootNode()->UI();
    std::vector<engine::SpriteRenderer*> sprites;
    zone->GetObject().GetComponentsInChildren(sprites, true);
    engine::SpriteRenderer* pad =
        *std::find_if(sprites.begin(), sprites.end(), [](engine::SpriteRenderer* s) {
            return s->sprite && s->sprite->name == "Sprites/ZonePad";
        });
    const glm::vec3 centre = pad->GetTransform().Position();
    const float half = std::abs(pad->GetTransform().LocalToWorldMatrix()[0].x) * pad->size.x * 0.5f;
    // The drawing's corner is rounded (as the quad shader draws it): its tip on the diagonal.
    const float round = std::clamp(pad->sprite->cornerRadius, 0.0f, 0.5f) * 2.0f * half;
    const float tip = half - round + round * 0.70710678f;
    struct Case {
        const char* where;
        glm::vec2 offset;
        bool fills;
    } cases[] = {
        {"just inside the drawn corner", {tip - 0.03f, tip - 0.03f}, true},
        {"centre just off the edge, feet on it", {half + 0.2f, 0.0f}, true},
        {"clear of the pad", {half + 0.45f, 0.0f}, false},
    };
    engine::NavAgent& agent = *Player()->GetObject().GetComponent<engine::NavAgent>();
    const glm::vec3 away = Player()->Transform().Position();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(agent.Warp(centre + glm::vec3(c.offset.x, 0.0f, c.offset.y)));
        float fill = 0.0f;
        for (int i = 0; i < 30; ++i) {
            world().Step();
            fill = std::max(fill, zone->Accumulation.Value());
        }
        EXPECT_EQ(fill > 0.0f, c.fills) << "fill " << fill;
        ASSERT_TRUE(agent.Warp(away));
        StepFrames(2);
    }
    EXPECT_EQ(RootNode()->NodeLevel().Value(), 0) << "short visits build nothing";
}

// What the camera shows, on a 540 x 960 screen: the view a quest borrows when it starts, and the
// player's own view. Boxes are tested by their corners; the free part of the screen is inside
// its sides and below the quest window.
class LevelLayout : public LevelScene {
protected:
    struct Box {
        std::string what;
        std::vector<glm::vec3> corners;
    };
    void SetUpLayout() {
        ASSERT_TRUE(Boot(GetParam().level));
        auto* cameras = Locator::Resolve<ICamera>();
        ASSERT_TRUE(cameras);
        camera = &cameras->Camera();
        for (engine::Object* root : world().PersistentScene().RootObjects())
            if (engine::Transform* w = root->GetTransform().Find("QuestWindow"))
                top = 1.0f - w->GetObject().GetComponent<engine::RectTransform>()->Rect().max.y /
                                 engine::UiScreen::Size().y;
        ASSERT_LT(top, 0.9f) << "the quest window was found";
        follow = Player()->GetObject().GetComponentInChildren<CameraState>(true);
        ASSERT_TRUE(follow);
    }
    // The camera at rest on `view`; the player's view where the player stands at `at`.
    void LookFrom(const CameraState& view, float distance, const glm::vec3& anchor) {
        engine::Transform& eye = camera->GetTransform();
        eye.SetPosition(anchor - view.GetTransform().Forward() * distance);
        eye.SetRotation(view.GetTransform().Rotation());
    }
    void Look(const CameraState& view) { LookFrom(view, view.Distance(), view.GetTransform().Position()); }
    void StandAt(const glm::vec3& at) {
        // The player's view at its full distance (the opening animation zooms it in at first).
        const glm::vec3 offset = follow->GetTransform().Position() - Player()->Transform().Position();
        LookFrom(*follow, follow->Distance() / std::max(follow->Zoom, 1e-3f), at + offset);
    }
    // The viewport rectangle (x0, y0, x1, y1) a box covers now.
    glm::vec4 Shown(const Box& b) const {
        glm::vec4 r(9.0f, 9.0f, -9.0f, -9.0f);
        for (const glm::vec3& c : b.corners) {
            const glm::vec3 v = camera->WorldToViewportPoint(c);
            if (v.z <= 0.0f) return {-9.0f, -9.0f, 9.0f, 9.0f};
            r = glm::vec4(std::min(r.x, v.x), std::min(r.y, v.y), std::max(r.z, v.x), std::max(r.w, v.y));
        }
        return r;
    }
    bool InFreeArea(const glm::vec4& r) const {
        return r.x >= 0.04f && r.z <= 0.96f && r.y >= 0.04f && r.w <= top - 0.03f;
    }
    static Box Flat(const std::string& what, const engine::Transform& t, glm::vec2 size) {
        const glm::mat4& m = t.LocalToWorldMatrix();
        const glm::vec3 c = t.Position(), r = glm::vec3(m[0]) * (0.5f * size.x),
                        u = glm::vec3(m[1]) * (0.5f * size.y);
        return {what, {c - r - u, c + r - u, c - r + u, c + r + u}};
    }
    static Box Solid(const std::string& what, const engine::MeshFilter& mf) {
        const glm::mat4& m = mf.GetTransform().LocalToWorldMatrix();
        Box b{what, {}};
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 c =
                mf.center + mf.size * 0.5f * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
            b.corners.emplace_back(m * glm::vec4(c, 1.0f));
        }
        return b;
    }
    // A node's zone (pad, caption, price, hint arrow), its footprint and its station's parts.
    static std::vector<Box> NodeBoxes(ModelLevelNode& node) {
        std::vector<Box> boxes;
        std::vector<engine::SpriteRenderer*> sprites;
        node.GetObject().GetComponentsInChildren(sprites, true);
        for (engine::SpriteRenderer* s : sprites)
            if (s->sprite &&
                (s->sprite->name == "Sprites/ZonePad" ||
                 (s->sprite->name == "Sprites/Footprint" && s->GetObject().Parent()->ActiveSelf())))
                boxes.push_back(Flat(s->sprite->name, s->GetTransform(), s->size));
        for (const char* part : {"Offer/Caption", "Offer/Price", "Offer/Hint"})
            if (engine::Transform* t = node.UI()->GetTransform().Find(part))
                boxes.push_back({part, {t->Position()}});
        std::vector<engine::MeshFilter*> parts;
        if (engine::Transform* station = node.GetTransform().Find("Station"))
            station->GetObject().GetComponentsInChildren(parts, true);
        for (engine::MeshFilter* mf : parts)
            boxes.push_back(Solid("station " + mf->GetObject().Name(), *mf));
        return boxes;
    }
    void ExpectInFreeArea(const std::string& view, const std::vector<Box>& boxes) const {
        for (const Box& b : boxes) {
            const glm::vec4 r = Shown(b);
            EXPECT_TRUE(InFreeArea(r))
                << view << ": " << b.what << " shows at x " << r.x << ".." << r.z << ", y " << r.y << ".."
                << r.w << " (free up to " << top - 0.03f << ")";
        }
    }

    engine::Camera* camera = nullptr;
    CameraState* follow = nullptr;
    float top = 1.0f;
};

// When a quest starts, the camera shows its view: what the quest points at is on screen, inside
// its sides and below the quest window: a node's pad with its caption, price and hint arrow, the
// footprint and the station that will stand there; a visit's circle.
TEST_P(LevelLayout, EveryQuestViewShowsWhatItPointsAt) {
    SetUpLayout();
    int views = 0;
    for (const auto& ref : Quests()->Quests()) {
        AQuest* quest = ref.Get();
        CameraState* view = quest->Camera();
        if (!view) continue;
        ++views;
        std::vector<Box> boxes;
        if (auto* build = dynamic_cast<QuestNodeLevel*>(quest)) {
            ASSERT_TRUE(build->node && build->node->UI());
            boxes = NodeBoxes(*build->node);
        } else if (IsItemQuest(quest)) {
            // Where to stand for the items: the point, a player's width around it.
            for (const auto& target : quest->arrowTargets) {
                ASSERT_TRUE(target) << quest->GetObject().Name();
                const glm::vec3 c = target->GetTransform().Position();
                boxes.push_back({"item stand",
                                 {c + glm::vec3(0.5f, 0, 0.5f), c - glm::vec3(0.5f, 0, 0.5f),
                                  c + glm::vec3(0.5f, 1.8f, -0.5f), c - glm::vec3(0.5f, -1.8f, -0.5f)}});
            }
        } else if (auto* visit = dynamic_cast<QuestVisitTrigger*>(quest)) {
            const glm::vec3 c = quest->GetTransform().Position();
            boxes.push_back({"visit circle",
                             {c + glm::vec3(visit->radius, 0, 0), c - glm::vec3(visit->radius, 0, 0),
                              c + glm::vec3(0, 0, visit->radius), c - glm::vec3(0, 0, visit->radius)}});
        }
        Look(*view);
        ExpectInFreeArea(quest->GetObject().Name(), boxes);
    }
    EXPECT_GT(views, 0);
}

// A player standing on a zone to buy it sees the whole station appear, not cut by the screen's
// sides or hidden under the quest window.
TEST_P(LevelLayout, APlayerOnAZoneSeesTheStationItBuilds) {
    SetUpLayout();
    for (ModelLevelNode* node : InLevel<ModelLevelNode>()) {
        StandAt(node->UI()->GetTransform().Position());
        ExpectInFreeArea("on " + node->GetObject().Name() + "'s zone", NodeBoxes(*node));
    }
}

// Props dress the level without crowding the HUD: from where play starts, in every quest view and
// on every zone, no prop reaches up into the top bar (above the quest window), where it would
// show between the balance and the progress bar.
TEST_P(LevelLayout, NoPropReachesUpUnderTheHud) {
    SetUpLayout();
    engine::Object* props = nullptr;
    for (engine::Object* root : world().ActiveScene().RootObjects())
        if (root->Name() == "Props") props = root;
    ASSERT_TRUE(props);
    // The top bar: above the quest window's upper edge.
    float bar = 1.0f;
    for (engine::Object* root : world().PersistentScene().RootObjects())
        if (engine::Transform* w = root->GetTransform().Find("QuestWindow"))
            bar = 1.0f - w->GetObject().GetComponent<engine::RectTransform>()->Rect().min.y /
                             engine::UiScreen::Size().y;
    auto check = [&](const std::string& view) {
        for (engine::Transform* child : props->GetTransform().Children()) {
            std::vector<engine::MeshFilter*> parts;
            child->GetObject().GetComponentsInChildren(parts, false);
            Box all{child->GetObject().Name(), {}};
            for (engine::MeshFilter* mf : parts) {
                const Box b = Solid("", *mf);
                all.corners.insert(all.corners.end(), b.corners.begin(), b.corners.end());
            }
            if (all.corners.empty()) continue;
            const glm::vec4 r = Shown(all);
            const bool onScreen = r.x < 1.0f && r.z > 0.0f && r.y < 1.0f && r.w > 0.0f && r.x > -9.0f;
            EXPECT_TRUE(!onScreen || r.w <= bar) << view << ": " << all.what << " reaches y " << r.w
                                                 << " (the top bar starts at " << bar << ")";
        }
    };
    StandAt(Player()->Transform().Position());
    check("where play starts");
    for (const auto& ref : Quests()->Quests())
        if (CameraState* view = ref->Camera()) {
            Look(*view);
            check(ref->GetObject().Name() + "'s view");
        }
    for (ModelLevelNode* node : InLevel<ModelLevelNode>()) {
        StandAt(node->UI()->GetTransform().Position());
        check("on " + node->GetObject().Name() + "'s zone");
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelLayout,
                         ::testing::Values(LevelCase{0, "Scenes/-BUILD-/Level1"},
                                           LevelCase{1, "Scenes/-BUILD-/Level2"}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level + 1); });

// Relative luminance of an sRGB colour (0 black .. 1 white), as contrast ratios measure it.
double Luminance(glm::dvec3 c) {
    for (int i = 0; i < 3; ++i) {
        const double v = c[i] / 255.0;
        c[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

// The HUD's "GARAGE" caption is drawn over the level (the far wall, at the start of play). Its
// letters must stand out from what lies under them: the program draws the same frame with and
// without the caption, and the letters' pixels are compared with the scene under them.
TEST_P(LevelScene, TheProgressCaptionStandsOutFromTheLevelUnderIt) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("gs_e2e_caption_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam().level));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(engine::Prefs::Get().Open((dir / "start.db").string()));
    ASSERT_TRUE(Boot(GetParam().level));
    engine::Text* caption = nullptr;
    for (engine::Object* root : world().PersistentScene().RootObjects()) {
        std::vector<engine::Text*> texts;
        root->GetComponentsInChildren(texts, true);
        for (engine::Text* t : texts)
            if (t->text == "GARAGE") caption = t;
    }
    ASSERT_TRUE(caption);
    const engine::UiRect rect = caption->GetComponent<engine::RectTransform>()->Rect();
    const glm::vec2 screen = engine::UiScreen::Size();
    engine::Prefs::Get().Close();

    // The same assets without the caption's text.
    const auto bare = dir / "assets";
    std::filesystem::copy(engine::AssetDatabase::Get().Root(), bare,
                          std::filesystem::copy_options::recursive);
    {
        const auto hud = bare / "templates/services/HUD.json";
        std::ifstream in(hud);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find(R"("text": "GARAGE")");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 16, R"("text": "")");
        std::ofstream(hud) << text;
    }
    auto shoot = [&](const std::string& name, const std::string& extra, engine::PixelImage& image) {
        const std::string prefs = (dir / (name + ".db")).string();
        std::filesystem::copy_file(dir / "start.db", prefs);
        const std::string png = (dir / (name + ".png")).string();
        int status = 0;
        const std::string out = e2e::RunGame("--seed 7 --screenshot " + png + " --at-frame 300 --prefs " +
                                                 prefs + extra + engine::testing::TestGlProfileFlag(),
                                             &status);
        return status == 0 && engine::ReadPng(png, image) ? std::string() : out;
    };
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Under the sanitizers the windowed program's exit reports the GL driver's own allocations
    // (and the SDL backend's of Dear ImGui); what matters here is the picture.
    const std::string sanitizer = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (sanitizer + (sanitizer.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    struct Restore {
        std::string value;
        ~Restore() { setenv("ASAN_OPTIONS", value.c_str(), 1); }
    } restore{sanitizer};
    engine::PixelImage with, without;
    if (const std::string failed = shoot("with", "", with); !failed.empty())
        GTEST_SKIP() << "no window to draw in here: " << failed;
    ASSERT_EQ(shoot("without", " --assets " + bare.string(), without), "");
    ASSERT_EQ(with.width, without.width);

    const double sx = with.width / screen.x, sy = with.height / screen.y;
    glm::dvec3 ink(0.0), under(0.0);
    int letters = 0;
    for (int y = int(rect.min.y * sy); y < int(rect.max.y * sy); ++y)
        for (int x = int(rect.min.x * sx); x < int(rect.max.x * sx); ++x) {
            const glm::ivec3 a(with.At(x, y)), b(without.At(x, y));
            const glm::ivec3 d = glm::abs(a - b);
            if (std::max({d.x, d.y, d.z}) < 48) continue;
            ink += glm::dvec3(a);
            under += glm::dvec3(b);
            ++letters;
        }
    ASSERT_GT(letters, 20) << "the caption is drawn";
    const double l1 = Luminance(ink / double(letters)), l2 = Luminance(under / double(letters));
    const double contrast = (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
    EXPECT_GE(contrast, 3.0) << "letters against what is under them";
    std::filesystem::remove_all(dir);
}

// Every quest about items asks for a kind that the stations built by the quests before it make
// (emitters, or converters whose sources are made in turn), and points where to stand; so no
// quest waits for items the level cannot produce yet.
TEST_P(LevelScene, ItemQuestsAskForWhatTheStationsBuiltBeforeThemMake) {
    ASSERT_TRUE(Boot(GetParam().level));
    std::set<const ModelLevelNode*> built;
    std::function<bool(StackableId, int)> makes = [&](StackableId kind, int depth) {
        if (depth > 3) return false;
        for (ModelStackableEmitter* e : InLevel<ModelStackableEmitter>())
            if (e->stackableId == kind && built.count(e->Node())) return true;
        for (ModelStackableConverter* c : InLevel<ModelStackableConverter>())
            if (built.count(c->Node()) && !c->levels.empty() && c->levels[0].targetId == kind &&
                makes(c->sourceId, depth + 1))
                return true;
        for (ModelStackableConverterMemo* m : InLevel<ModelStackableConverterMemo>())
            if (built.count(m->Node()) && !m->levels.empty() && m->levels[0].targetId == kind &&
                std::all_of(
                    m->sources.begin(), m->sources.end(),
                    [&](const StackableConverterSourceData& src) { return makes(src.sourceId, depth + 1); }))
                return true;
        return false;
    };
    int items = 0;
    for (const auto& ref : Quests()->Quests()) {
        AQuest* q = ref.Get();
        if (auto* b = dynamic_cast<QuestNodeLevel*>(q)) built.insert(b->node.Get());
        if (!IsItemQuest(q)) continue;
        ++items;
        SCOPED_TRACE(q->GetObject().Name());
        EXPECT_FALSE(q->arrowTargets.empty()) << "an item quest points where to stand";
        if (auto* pick = dynamic_cast<QuestStackCount*>(q)) {
            EXPECT_EQ(pick->stack.Get(), &Player()->Stack()) << "counts the player's own stack";
            EXPECT_TRUE(makes(pick->id, 0)) << engine::EnumName(pick->id);
        }
        if (auto* shelf = dynamic_cast<QuestMemoSourceCount*>(q)) {
            ASSERT_TRUE(shelf->convertor);
            EXPECT_TRUE(built.count(shelf->convertor->Node()));
            EXPECT_TRUE(makes(shelf->id, 0)) << engine::EnumName(shelf->id);
        }
    }
    EXPECT_GE(items, 2) << "the level teaches picking items up and bringing them";
}

// Whatever the player does and whenever the game is quit, the level stays winnable: gifts, zone
// prices, rewards and the quests' demands fit together. Gifts sharing one flag would break it (a
// gift spent on the first zone before its quest is claimed, then a restart, strands the level).
TEST_P(LevelScene, EverySavedStateCanStillBeWon) {
    ASSERT_TRUE(Boot(GetParam().level));
    Economy economy = ReadEconomy();
    ASSERT_GE(economy.winNode, 0);
    ASSERT_GE(economy.gifts.size(), 2u);
    EXPECT_EQ(economy.FindTrap(), "");

    for (Economy::Gift& g : economy.gifts)
        g.bit = 0;
    EXPECT_NE(economy.FindTrap(), "") << "the check finds the trap of a shared gift flag";
}

// A new player takes the gift, walks onto the first zone before claiming "Pick up the cash" (so
// the zone takes the money and the quest falls back below its target) and quits. The program,
// started again on that store, must still find a way to earn and win the level.
TEST_P(LevelScene, BuildingBeforeClaimingTheGiftAndRestartingStillWins) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("gs_e2e_claim_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam().level));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string prefs = (dir / "prefs.db").string();
    ASSERT_TRUE(engine::Prefs::Get().Open(prefs));
    ASSERT_TRUE(Boot(GetParam().level));

    QuestResCount* cash = TakeTheGift();
    ASSERT_TRUE(cash) << "the level opens with picking up its gift";
    ModelLevelNode* root = RootNode();
    ASSERT_TRUE(root);
    ASSERT_TRUE(StepUntil(
        [&] {
            WalkTowards(root->UI()->GetTransform().Position(), 0.3f);
            world().Step();
            return root->NodeLevel().Value() == 1;
        },
        30.0));
    ReleaseStick();
    StepFrames(5);
    ASSERT_EQ(Quests()->Current(), cash) << "never claimed";
    ASSERT_LT(Balance(), cash->requiredAmount) << "the first quest is undone by the build";
    engine::Prefs::Get().Close();

    int status = 0;
    const std::string out =
        e2e::RunGame("--headless --autoplay --seconds 600 --seed 7 --prefs " + prefs, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("autoplay: won level " + std::to_string(GetParam().level + 1)), std::string::npos)
        << out;
    std::filesystem::remove_all(dir);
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
