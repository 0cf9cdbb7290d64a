/*
 * Gives item stations shared lookups and error reports. KindProblem turns each reason a kind
 * cannot be spawned into text, TargetCheck adds the spawner and remembers the verdict, and
 * ReportField logs it with the object's path. An empty problem string means that all is well.
 */
#include "stacking/StationUtil.h"

#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "foundation/Locator.h"
#include "stacking/IStackableDatabase.h"
#include "stacking/IStackableSpawner.h"

namespace game {

std::string StationUtil::ObjectPath(const engine::Object& object) {
    std::string path = object.Name();
    // Walks up to the root, putting each parent in front: "Station", then "TyreRack/Station", then
    // "Nodes/TyreRack/Station".
    for (const engine::Object* o = object.Parent(); o; o = o->Parent())
        path = o->Name() + "/" + path;
    return path;
}

void StationUtil::ReportField(const engine::Component& component, std::string_view field,
                              std::string_view problem) {
    engine::LogError(component.TypeName() + " on '" + ObjectPath(component.GetObject()) +
                     "': " + std::string(field) + ": " + std::string(problem));
}

std::string StationUtil::KindProblem(StackableId id) {
    const std::string_view name = engine::EnumName(id);
    if (name.empty()) return std::to_string(int32_t(id)) + " is not an item kind";
    IStackableDatabase* database = Locator::Resolve<IStackableDatabase>();
    if (!database) return "no stackable database is attached";
    // The lookup fails in two ways: a null template is reported here, while a missing entry throws
    // out_of_range, whose message becomes the answer. Other exceptions pass through.
    try {
        if (!database->GetPrefab(id))
            return "the stackable database has no template for " + std::string(name);
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return {};
}

engine::Transform& StationUtil::Point(const engine::Ref<engine::Object>& point,
                                      const engine::Component& self) {
    // The reference belongs to the point's object, or to the component's own, and must not be kept
    // beyond that object's life.
    if (engine::Object* o = point.Get()) return o->GetTransform();
    return self.GetTransform();
}

bool StationUtil::TargetCheck::Check(const engine::Component& converter, int level, size_t records,
                                     StackableId target) {
    // _level starts at -1, so the first call with a level of 0 or more always does the full check.
    // The verdict is then kept, so the database and spawner should be attached before that call.
    if (level == _level && target == _target) return _ok;
    _level = level;
    _target = target;
    std::string problem = KindProblem(target);
    if (problem.empty() && !Locator::Resolve<IStackableSpawner>())
        problem = "no stackable spawner is attached";
    _ok = problem.empty();
    // Unbuilt, the level names no kind by design: the converter just waits.
    if (!_ok && level > 0) {
        // Levels count from 1 and records from 0: with two records, level 2 is reported as
        // levels[1], while level 3 has no record.
        if (level > int(records))
            ReportField(converter, "levels",
                        "no record for node level " + std::to_string(level) + "; it converts nothing");
        else
            ReportField(converter, "levels[" + std::to_string(level - 1) + "].targetId",
                        problem + "; it converts nothing");
    }
    return _ok;
}

} // namespace game
