/*
 * Finds the next place to stand in order to get or deliver a kind of item, judging by the stations
 * as they are now. ForQuest turns a quest into a wanted kind, and Fetch works back from that kind
 * through converters to a step that can be taken at once. ClearFor finds a place to get rid of
 * other items that are in the way. No plan is stored: each call gives one stop, and repeated calls
 * lead through the chain as the stack and stations change.
 */
#include "app/ItemErrands.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "quests/QuestMemoResultCount.h"
#include "quests/QuestMemoSourceCount.h"
#include "quests/QuestStackCount.h"
#include "stacking/GarbageBox.h"
#include "stacking/ModelStackableConverter.h"
#include "stacking/ModelStackableConverterMemo.h"
#include "stacking/ModelStackableEmitter.h"
#include "stacking/StackComponent.h"
#include "stacking/Stackable.h"
#include "stacking/StationUtil.h"
#include "stacking/UnstackPoint.h"

namespace game {

namespace {
// Arrive well inside a reach, so the stack (carried a little ahead of the body) is in it too.
constexpr float kInside = 0.45f;
// Converters feeding converters, at most this deep.
constexpr int kDepth = 3;

bool Working(const engine::Component& c) {
    return c.IsActiveAndEnabled() && !c.GetObject().IsTemplate();
}

bool Carries(const StackComponent& stack, StackableId kind) {
    return stack.CountTyped(kind) > 0;
}

// Carries something other than `kind`.
bool CarriesOther(const StackComponent& stack, StackableId kind) {
    // With 5 items carried, 3 of them of this kind, the other 2 make this true.
    return stack.Count() > stack.CountTyped(kind);
}

ItemErrands::Target At(const engine::Transform& t, float within) {
    // The floor keeps a small reach from asking for a precision the walk may not hit: 0.4 * 0.45 =
    // 0.18 becomes 0.2.
    return {t.Position(), std::max(within, 0.2f)};
}
} // namespace

bool ItemErrands::ForQuest(AQuest& quest, StackComponent& carried, Target& out) {
    if (auto* q = dynamic_cast<QuestStackCount*>(&quest)) return Fetch(q->id, carried, out, 0);
    if (auto* q = dynamic_cast<QuestMemoSourceCount*>(&quest)) {
        ModelStackableConverterMemo* memo = q->convertor.Get();
        if (!memo || !Working(*memo)) return false;
        // What is already in hand goes to its own shelf first; only with none of it carried does
        // the search for more begin.
        if (Carries(carried, q->id))
            for (const StackableConverterSourceData& source : memo->sources)
                if (source.sourceId == q->id) {
                    out =
                        At(StationUtil::Point(source.stackSourcePoint, *memo), memo->radiusSource * kInside);
                    return true;
                }
        // Starts at depth 1 because the quest's converter is already one link of the chain.
        return Fetch(q->id, carried, out, 1);
    }
    if (auto* q = dynamic_cast<QuestMemoResultCount*>(&quest)) {
        ModelStackableConverterMemo* memo = q->convertor.Get();
        // This quest wants the converter's product, so Fetch decides whether to stock it, run it
        // or collect from it.
        return memo && Working(*memo) && Fetch(memo->LevelData().targetId, carried, out, 0);
    }
    return false;
}

// Somewhere that takes one of the kinds carried other than `keep`: a shelf or converter that
// uses it, else a bin or drop point.
bool ItemErrands::ClearFor(StackableId keep, StackComponent& carried, Target& out) {
    // Leaves out the kind to keep, so the player is never sent to give away what is being
    // gathered.
    auto other = [&](StackableId k) { return k != keep && Carries(carried, k); };
    for (ModelStackableConverterMemo* memo : ModelStackableConverterMemo::Filter().Items()) {
        if (memo->Level() <= 0 || !Working(*memo)) continue;
        for (StackableId need : memo->GetNeed())
            if (other(need))
                for (const StackableConverterSourceData& source : memo->sources)
                    if (source.sourceId == need) {
                        out = At(StationUtil::Point(source.stackSourcePoint, *memo),
                                 memo->radiusSource * kInside);
                        return true;
                    }
    }
    // A converter with a full queue is passed over, since the player would wait there with the
    // items still in hand.
    for (ModelStackableConverter* converter : ModelStackableConverter::Filter().Items())
        if (converter->Level() > 0 && Working(*converter) && other(converter->sourceId) &&
            converter->QueueCount.Value() < converter->capacity) {
            out =
                At(StationUtil::Point(converter->interactionPoint, *converter), converter->radius * kInside);
            return true;
        }
    auto takes = [&](const std::vector<StackableId>& kinds) {
        return std::any_of(kinds.begin(), kinds.end(), other);
    };
    for (GarbageBox* box : GarbageBox::Filter().Items())
        if (Working(*box) && takes(box->sourceIds)) {
            out = At(StationUtil::Point(box->interactionPoint, *box), box->radius * kInside);
            return true;
        }
    for (UnstackPoint* point : UnstackPoint::Filter().Items())
        if (Working(*point) && takes(point->Needs)) {
            out = At(point->GetTransform(), point->radius * kInside);
            return true;
        }
    // Nothing takes the other items. The callers then go on to the station with the stack as it
    // is.
    return false;
}

bool ItemErrands::Fetch(StackableId want, StackComponent& carried, Target& out, int depth) {
    // Depths 0 to 3 are searched. The limit also ends a loop in which two converters each need the
    // other's product.
    if (depth > kDepth) return false;
    for (ModelStackableEmitter* emitter : ModelStackableEmitter::Filter().Items()) {
        if (emitter->stackableId != want || emitter->Level() <= 0 || !Working(*emitter)) continue;
        // Other items are dropped first where a place for them exists, and the emitter gets its
        // turn on a later call.
        if (CarriesOther(carried, want) && ClearFor(want, carried, out)) return true;
        // The emitter's radius is taken as a squared distance, unlike those of the other stations,
        // hence the root: 4 gives 2 * 0.45 = 0.9.
        out =
            At(StationUtil::Point(emitter->interactionPoint, *emitter), std::sqrt(emitter->radius) * kInside);
        return true;
    }
    for (ModelStackableConverter* converter : ModelStackableConverter::Filter().Items()) {
        if (converter->LevelData().targetId != want || converter->Level() <= 0 || !Working(*converter))
            continue;
        const Target stand =
            At(StationUtil::Point(converter->interactionPoint, *converter), converter->radius * kInside);
        // Sources carried go in here; the results come out to an empty stack.
        if (Carries(carried, converter->sourceId) || converter->QueueCount.Value() > 0 ||
            converter->HaveResult()) {
            // Someone who brings sources goes straight in, even with other items in the stack.
            // Clearing is only for someone who comes to collect.
            if (!Carries(carried, converter->sourceId) && CarriesOther(carried, want) &&
                ClearFor(want, carried, out))
                return true;
            out = stand;
            return true;
        }
        // The converter is idle and empty, so its input becomes the wanted kind. If C is made from
        // B and B from A, the call for C asks for B, then for A, and ends at A's emitter.
        if (Fetch(converter->sourceId, carried, out, depth + 1)) return true;
    }
    for (ModelStackableConverterMemo* memo : ModelStackableConverterMemo::Filter().Items()) {
        if (memo->LevelData().targetId != want || memo->Level() <= 0 || !Working(*memo)) continue;
        const Target stand = At(StationUtil::Point(memo->interactionPoint, *memo), memo->radius * kInside);
        // A shelf with room takes what is carried for it.
        for (StackableId need : memo->GetNeed())
            if (Carries(carried, need))
                for (const StackableConverterSourceData& source : memo->sources)
                    if (source.sourceId == need) {
                        out = At(StationUtil::Point(source.stackSourcePoint, *memo),
                                 memo->radiusSource * kInside);
                        return true;
                    }
        // Every source must hold at least the amount needed for one result; a single short one
        // makes this false.
        bool stocked = true;
        for (const StackableConverterSourceData& source : memo->sources)
            stocked = stocked && memo->GetSourceStackCount(source.sourceId) >= source.resultCount;
        // It runs only while the player stands there carrying nothing else.
        if (stocked || memo->HaveResult()) {
            // Reached only when nothing carried is needed on its shelves, so clearing does not
            // take away its own supplies.
            if (CarriesOther(carried, want) && ClearFor(want, carried, out)) return true;
            out = stand;
            return true;
        }
        // Sources with enough stock are skipped. With 2 and 3 needed and 2 and 1 in stock, only
        // the second is fetched; if a source cannot be had, the next short one is tried.
        for (const StackableConverterSourceData& source : memo->sources)
            if (memo->GetSourceStackCount(source.sourceId) < source.resultCount &&
                Fetch(source.sourceId, carried, out, depth + 1))
                return true;
    }
    // No working station leads to this kind, so a calling Fetch moves on to its next converter or
    // source.
    return false;
}

} // namespace game
