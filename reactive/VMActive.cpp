/*
 * Registers the value-driven show and hide types and swaps a spawned child: each value destroys
 * the previous child, then a non-empty one instantiates its template under this object.
 */
#include "reactive/VMActive.h"

#include "engine/core/World.h"

GS_REGISTER_TYPE(game::VMActive)
GS_REGISTER_TYPE(game::VMActiveFloat)
GS_REGISTER_TYPE(game::VMActiveInt)
GS_REGISTER_TYPE(game::VMPrefab)

namespace game {

void VMPrefab::OnValue(const engine::Ref<engine::Object>& value) {
    engine::World& world = GetWorld();
    // The old child goes first, so an empty value leaves none and the same template sent again
    // yields a fresh copy.
    if (_child) world.Destroy(*_child);
    _child.Reset();
    if (const engine::Object* tpl = value.Get()) {
        // Zero local position and rotation under this object.
        engine::Object& child =
            world.Instantiate(*tpl, GetTransform().Position(), GetTransform().Rotation(), &GetObject());
        child.GetTransform().SetLocalScale(glm::vec3(1));
        _child = &child;
    }
}

} // namespace game
