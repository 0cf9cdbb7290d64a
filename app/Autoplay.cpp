/*
 * Plays the game on its own by reading the live game objects after each frame and answering with
 * injected pointer events. Observe comes first: it keeps the money, car and quest figures of the
 * current level, writes the log, and decides when the run is won or stuck. Act then picks one
 * destination or a tap and passes it to WalkTowards, TapClaim or ReleaseStick. The balance read in
 * Observe steers the choice in Act, so the two must stay in this order. Once the run is finished
 * or stuck, AfterFrame does nothing more.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/CarErrands.h"
#include "app/ItemErrands.h"
#include "cars/CarCustomerCashierPoint.h"
#include "cars/ModelCar.h"
#include "cars/ModelParkingPointFixed.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/RectTransform.h"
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
#include "progression/NodeLevelInfo.h"
#include "progression/QuestNodeLevel.h"
#include "quests/IUIQuestQueue.h"
#include "quests/QuestVisitTrigger.h"
#include "quests/ServiceQuestQueue.h"
#include "reactive/AViewModel.h"
#include "reactive/Signals.h"
#include "service_points/ModelServicePointUnstack.h"
#include "stacking/IPlayer.h"

namespace game {

namespace {
constexpr int kStick = 0;   // the finger on the joystick
constexpr int kTapper = 1;  // the finger that taps buttons
// In seconds of unscaled time, counted from the start of the level or the last quest that
// advanced, whichever is later.
constexpr double kGiveUpAfter = 600.0;

// The cast gives null for a null service and for one of another class, so the results are tested
// before use. WalkTowards alone relies on Act having tested the player.
ServiceGameCore* Core() { return dynamic_cast<ServiceGameCore*>(Locator::Resolve<IGameCore>()); }
ServiceQuestQueue* Quests() { return dynamic_cast<ServiceQuestQueue*>(Locator::Resolve<IQuestQueue>()); }
ModelPlayer* Player() { return dynamic_cast<ModelPlayer*>(Locator::Resolve<IPlayer>()); }
// Unscaled time paces the taps and the stuck check; the times in the log come from ScaledTime
// instead.
double Now() { return engine::Time::Get().UnscaledTime(); }

bool Visible(const engine::Object* o) { return o && o->ActiveInHierarchy() && !o->IsTemplate(); }

// A money pile with nothing on it: a person sees there is nothing to fetch there.
bool EmptyPile(const engine::Object& o) {
    // An object without this component is not a pile at all, so it stays usable as an arrow
    // target.
    const auto* pile = o.GetComponent<ModelLootableStack>();
    return pile && pile->Amount.Value() <= 0;
}

// A build the balance cannot pay for yet: standing in its zone would not help.
bool CannotAfford(AQuest& quest, int balance) {
    // Another kind of quest, a missing node or a node with no next upgrade all count as
    // affordable, which leaves the decision to QuestTarget.
    auto* nodeQuest = dynamic_cast<QuestNodeLevel*>(&quest);
    ModelLevelNode* node = nodeQuest ? nodeQuest->node.Get() : nullptr;
    const NodeLevelInfo* step = node ? node->NextUpgrade() : nullptr;
    if (!step) return false;
    int cost = 0;
    for (const LootEntry& c : step->cost)
        cost += c.amount;
    // A balance equal to the cost is enough: entries of 30 and 20 make 50, so 49 is too little and
    // 50 will do.
    return balance < cost;
}

// Piles that cars fill: the cashier points' and the service points'.
bool CarPile(const ModelLootableStack* pile) {
    for (CarCustomerCashierPoint* point : CarCustomerCashierPoint::Filter().Items())
        if (point->Stack.Get() == pile) return true;
    for (IServicePoint* point : Locator::Filter<IServicePoint>().Items())
        if (auto* unstack = dynamic_cast<ModelServicePointUnstack*>(point);
            unstack && unstack->lootableStack.Get() == pile)
            return true;
    return false;
}

// Where the current quest sends the player, as its arrows and pointer show it.
bool QuestTarget(AQuest& quest, glm::vec3& out, float& within) {
    // Set before any test, so it changes even when the result is false; out is written only
    // together with true. The sources are tried in order: build zone, pointer, arrows, then the
    // quest's own place.
    within = 0.6f;
    if (auto* nodeQuest = dynamic_cast<QuestNodeLevel*>(&quest)) {
        if (ModelLevelNode* node = nodeQuest->node.Get())
            if (ModelLevelNodeTrigger* zone = node->UI(); zone && Visible(&zone->GetObject())) {
                out = zone->GetTransform().Position();
                // The player has to stand in the zone for the build to go on, so the walk ends
                // closer to its centre than at an arrow.
                within = 0.4f;
                return true;
            }
    }
    if (const engine::Object* p = quest.pointerTarget.Get(); Visible(p)) {
        out = p->GetTransform().Position();
        return true;
    }
    // The first usable arrow wins, not the nearest one. Emptied piles are passed over, or the
    // player would stand at a place with nothing to collect.
    for (const auto& t : quest.arrowTargets)
        if (Visible(t.Get()) && !EmptyPile(*t)) {
            out = t->GetTransform().Position();
            return true;
        }
    // A visit quest with no usable pointer or arrow is itself placed where the player must go.
    if (dynamic_cast<QuestVisitTrigger*>(&quest)) {
        out = quest.GetTransform().Position();
        within = 0.5f;
        return true;
    }
    return false;
}
} // namespace

void Autoplay::AfterFrame() {
    // Nothing clears these two flags, so either one ends the run for good.
    if (_finished || _stuck) return;
    Observe();
    // Tested again because Observe may just have ended the run and lifted the stick; Act would
    // press it down once more.
    if (!_finished && !_stuck) Act();
}

void Autoplay::Observe() {
    ServiceGameCore* core = Core();
    if (!core) return;
    const int level = core->Level.Value();
    const bool playing = core->State() && std::string(core->State()->Name()) == "SGameLevelPlay";
    // A negative start level means that no level has been seen in play yet, and nothing is
    // measured until then.
    if (_startLevel < 0 && playing) StartLevel(level);
    if (_startLevel < 0) return;

    ModelPlayer* player = Player();
    if (playing && player && player->lootType)
        if (auto* balance = Locator::Resolve<ILootableBalance>()) {
            const int amount = balance->GetAmount(*player->lootType);
            // Money is counted from the change between two frames. The first reading, with -1
            // stored, only sets the baseline. Readings of 100, 130 and 90 give 30 earned and 40
            // spent; a gain and a cost within one frame show up only as their net.
            if (_lastBalance >= 0 && level == _startLevel) {
                if (amount > _lastBalance) _earned += amount - _lastBalance;
                else _spent += _lastBalance - amount;
            }
            _lastBalance = amount;
        }

    if (playing && level == _startLevel) WatchCars();

    if (ServiceQuestQueue* quests = Quests(); quests && level == _startLevel) {
        const int progress = quests->QuestProgress().Value();
        // The title is the one the window showed for the quest just finished.
        if (_lastQuest >= 0 && progress > _lastQuest) {
            // Progress counts from zero, so a step from 4 to 5 is logged as quest 5. A jump over
            // several quests within one frame gives a single line, for the first of them.
            std::fprintf(_out, "[%7.1fs] quest %d done: %s\n", engine::Time::Get().ScaledTime() - _levelStartedAt,
                         _lastQuest + 1, _lastTitle.empty() ? "(untitled)" : _lastTitle.c_str());
            // Said at once: a log read while the game runs shows where it is.
            std::fflush(_out);
            _lastProgressAt = Now();
        }
        _lastQuest = progress;
        // Stored after the report above, so that the report still has the title of the quest that
        // ended. With no current quest the old title stays.
        if (AQuest* q = quests->Current()) _lastTitle = q->message.empty() ? q->ClassName() : q->message;
    }
    if (level > _startLevel) {
        // The level number can rise before the next level is in play. The win is reported only
        // once it is, and the stuck check is passed over while waiting.
        if (!playing) return;
        // Income that did not come from car piles is the remainder: 500 earned with 380 from cars
        // leaves 120. The two sums are measured separately, on the balance and on the piles, so
        // the remainder is held at zero or above.
        std::fprintf(
            _out,
            "autoplay: won level %d in %.1f s of game time; %d cars serviced; money earned %ld (%ld from "
            "cars, %ld from gifts and quest rewards), spent %ld\n",
            _startLevel + 1, engine::Time::Get().ScaledTime() - _levelStartedAt, _carsServiced, _earned,
            _fromCars, std::max(0L, _earned - _fromCars), _spent);
        std::fprintf(_out, "autoplay: reached level %d\n", level + 1);
        std::fflush(_out);
        // Leaves before StartLevel, so the last level's figures are kept and no new level is
        // announced.
        if (++_won >= _levels) {
            ReleaseStick();
            _finished = true;
            return;
        }
        StartLevel(level);
        return;
    }
    if (Now() - _lastProgressAt > kGiveUpAfter) {
        std::fprintf(_out, "autoplay: stuck at quest %d (%s)\n", _lastQuest + 1, _lastTitle.c_str());
        // Act will not run again after this, so the finger has to be lifted here or it would stay
        // down.
        ReleaseStick();
        _stuck = true;
    }
}

// Resets what belongs to one level; the count of wins and the state of the stick carry over.
void Autoplay::StartLevel(int level) {
    _startLevel = level;
    _levelStartedAt = engine::Time::Get().ScaledTime();
    _lastProgressAt = Now();
    // Here and for the balance, -1 makes the next reading a baseline, so the change of level is
    // not counted as a finished quest or as money.
    _lastQuest = -1;
    _lastTitle.clear();
    _lastBalance = -1;
    _earned = _spent = 0;
    _fromCars = 0;
    _carsServiced = 0;
    // The keys are addresses of the old level's objects, and a new object may get the same
    // address. Old entries would then be compared with the wrong pile or spot.
    _piles.clear();
    _spots.clear();
    std::fprintf(_out, "autoplay: playing level %d\n", level + 1);
}

void Autoplay::WatchCars() {
    // Money taken off the piles cars fill.
    for (ModelLootableStack* pile : ModelLootableStack::Filter().Items()) {
        const int amount = pile->Amount.Value();
        auto it = _piles.find(pile);
        // Only a drop counts: 50 falling to 20 adds 30, while a rise or a pile seen for the first
        // time is just remembered. CarPile comes last because it searches two lists.
        if (it != _piles.end() && amount < it->second && CarPile(pile)) _fromCars += it->second - amount;
        _piles[pile] = amount;
    }
    // A sold car that has left its spot has been serviced and paid for.
    for (ModelParkingPointFixed* spot : ModelParkingPointFixed::Filter().Items()) {
        ModelCar* now = spot->Content.Get();
        auto it = _spots.find(spot);
        // Both values are from the previous call: the car had been sold then, and the spot now
        // holds another car or none. The stored car is only compared, never dereferenced, as it
        // may be gone by now.
        if (it != _spots.end() && it->second.first && it->second.second != now) ++_carsServiced;
        _spots[spot] = {now && now->Sold, now};
    }
}

// Takes one action per call. Each branch that finds something returns, so the order of the
// branches is their priority.
void Autoplay::Act() {
    ServiceGameCore* core = Core();
    ModelPlayer* player = Player();
    const bool playing = core && core->State() && std::string(core->State()->Name()) == "SGameLevelPlay";
    if (!playing || !player) {
        ReleaseStick();
        return;
    }
    if (auto* ui = Locator::Resolve<IUIQuestQueue>(); ui && ui->ClaimVisible().Value() && ui->Visible().Value()) {
        ReleaseStick();
        // When no button is found, the errands below get their turn in this same frame.
        if (TapClaim()) return;
    }
    const glm::vec3 me = player->Transform().Position();
    glm::vec3 target;
    float within = 0.6f;
    ServiceQuestQueue* quests = Quests();
    AQuest* quest = quests ? quests->Current() : nullptr;
    // Items to fetch or bring: the stations show where.
    if (ItemErrands::Target errand; quest && ItemErrands::ForQuest(*quest, player->Stack(), errand)) {
        WalkTowards(errand.at, errand.within);
        return;
    }
    // Before the first reading the balance counts as zero, so a build that costs anything waits.
    const int balance = _lastBalance < 0 ? 0 : _lastBalance;
    const bool build = quest && dynamic_cast<QuestNodeLevel*>(quest);
    // A build that can be paid for comes first; one that cannot waits for the money cars bring.
    if (build && !CannotAfford(*quest, balance) && QuestTarget(*quest, target, within)) {
        WalkTowards(target, within);
        return;
    }
    // Cars waiting for the player: the rope, keys, items for a bay.
    if (ItemErrands::Target errand; CarErrands::Next(player->Stack(), errand)) {
        WalkTowards(errand.at, errand.within);
        return;
    }
    // A build that reaches this point is too dear or has no target. Leaving it out here sends the
    // player on to collect money instead of to the build zone.
    if (quest && !build && QuestTarget(*quest, target, within)) {
        WalkTowards(target, within);
        return;
    }
    // Nothing to point at (waiting, saving up): pick up money lying around.
    if (NearestPile(me, target)) {
        WalkTowards(target, 0.3f);
        return;
    }
    ReleaseStick();
}

bool Autoplay::TapClaim() {
    // True also means that a tap was tried less than 0.4 s ago, so Act keeps the player still and
    // gives the window time to respond.
    if (Now() < _nextTapAt) return true;
    _nextTapAt = Now() + 0.4;
    // The claim button is the visible element whose tap goes to "BtnClaim".
    engine::World& world = engine::World::Current();
    std::vector<engine::Scene*> scenes = world.LoadedScenes();
    scenes.push_back(&world.PersistentScene());
    std::vector<engine::Component*> all;
    for (engine::Scene* scene : scenes)
        for (engine::Object* root : scene->RootObjects()) {
            all.clear();
            root->GetComponentsInChildren(all);
            for (engine::Component* c : all) {
                // Looks up the component's dynamic type, so any registered class with a field
                // called "method" is considered, without naming the class here.
                const engine::TypeInfo* info = engine::TypeRegistry::Find(typeid(*c));
                const engine::FieldInfo* field = info ? info->FindField("method") : nullptr;
                if (!field || !info->fromComponent) continue;
                const nlohmann::json method = field->write(info->fromComponent(c));
                // The type is tested first because get throws when the value is not a string.
                if (!method.is_string() || method.get<std::string>() != "BtnClaim") continue;
                auto* rect = c->GetComponent<engine::RectTransform>();
                if (!rect || !Visible(&c->GetObject())) continue;
                const glm::vec2 p = rect->Rect().Center();
                // Down and up at the same point, with no move between them, make a tap and not a
                // drag.
                engine::Input::InjectPointerDown(kTapper, p);
                engine::Input::InjectPointerUp(kTapper, p);
                return true;
            }
        }
    return false;
}

// Steers for one frame only and is called again each frame with a fresh target. The player must
// exist.
void Autoplay::WalkTowards(const glm::vec3& target, float arriveWithin) {
    ModelPlayer* player = Player();
    const glm::vec3 me = player->Transform().Position();
    glm::vec3 d = target - me;
    // Height is ignored, so a target above or below the player's origin can still be reached.
    d.y = 0.0f;
    // Besides ending the walk, this keeps a zero vector away from normalize, which would give NaN.
    if (glm::length(d) <= arriveWithin) {
        ReleaseStick();
        return;
    }
    // The stick's axes are the walker's: screen right is its +x, screen up its +z.
    const glm::vec3 local = glm::inverse(player->GetTransform().Rotation()) * glm::normalize(d);
    // Screen y grows downwards, hence the minus: a local direction of (0, 0, 1) becomes a drag of
    // (0, -160). The length is 160 at any distance, so the player does not slow down near the
    // target.
    const glm::vec2 drag = glm::normalize(glm::vec2(local.x, -local.z)) * 160.0f;
    const float h = float(engine::Screen::Height());
    // The middle of the lower part of the screen: 720 by 1280 gives (360, 998.4).
    _stickOrigin = {float(engine::Screen::Width()) * 0.5f, h * 0.78f};
    // The finger goes down once and then only moves, so a walk over many frames is one drag until
    // ReleaseStick.
    if (!_stickDown) {
        engine::Input::InjectPointerDown(kStick, _stickOrigin);
        _stickDown = true;
    }
    engine::Input::InjectPointerMove(kStick, _stickOrigin + drag);
}

void Autoplay::ReleaseStick() {
    // Callers need not know whether the stick is held; a second release injects nothing.
    if (!_stickDown) return;
    engine::Input::InjectPointerUp(kStick, _stickOrigin);
    _stickDown = false;
}

// Considers every visible pile with money on it, whoever fills it. With none, out is left as it
// was.
bool Autoplay::NearestPile(const glm::vec3& from, glm::vec3& out) const {
    float best = std::numeric_limits<float>::max();
    bool found = false;
    for (ModelLootableStack* pile : ModelLootableStack::Filter().Items()) {
        if (pile->Amount.Value() <= 0 || !Visible(&pile->GetObject())) continue;
        const glm::vec3 p = pile->GetTransform().Position();
        // Squared distances sort the same way as real ones and need no root.
        const float d = Helper::SqrDistance(from, p);
        if (d < best) {
            best = d;
            out = p;
            found = true;
        }
    }
    return found;
}

} // namespace game
