/*
 * Turns an integer value into the one active child with that index; a value outside the child
 * range leaves them all inactive.
 */
#include "cars/VMCarPart.h"

#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"

GS_REGISTER_TYPE(game::VMCarPart)

namespace game {

void VMCarPart::OnValue(const int& value) {
    engine::Transform& t = GetTransform();
    for (int i = 0; i < int(t.ChildCount()); ++i)
        t.GetChild(i)->GetObject().SetActive(i == value);
}

} // namespace game
