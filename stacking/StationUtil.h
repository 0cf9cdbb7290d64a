#pragma once

#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "stacking/StackableId.h"

namespace engine {
class Component;
class Object;
class Transform;
} // namespace engine

namespace game {

// What the item stations share: their scene points and how they report a bad set-up.
struct StationUtil {
    // The object's path from its scene root, "Nodes/TyreRack/Station".
    static std::string ObjectPath(const engine::Object& object);
    // One error line naming the component, its object and the field:
    // "ModelStackableEmitter on 'Nodes/TyreRack/Station': stackableId: <problem>".
    static void ReportField(const engine::Component& component, std::string_view field,
                            std::string_view problem);
    // Empty when items of kind `id` can be spawned; otherwise why not (not a kind, no database,
    // no entry or no template for it).
    static std::string KindProblem(StackableId id);
    // The transform of a scene point, or the component's own when the point is not set.
    static engine::Transform& Point(const engine::Ref<engine::Object>& point, const engine::Component& self);

    // Whether a converter's level names a kind it can make; asks again only when the level or
    // the kind changes, and reports a built level that names none, once per change.
    class TargetCheck {
    public:
        bool Check(const engine::Component& converter, int level, size_t records, StackableId target);

    private:
        int _level = -1;
        StackableId _target{};
        bool _ok = false;
    };
};

} // namespace game
