/*
 * Bobs the pointer's first child while `bob` is above 0, measured from a rest position captured
 * once, and hands an anchor's object to the arrow system on enable.
 */
#include "quests/TutorPointer.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "quests/IArrowSystem.h"

GS_REGISTER_TYPE(game::TutorPointer)
GS_REGISTER_TYPE(game::ArrowAnchor)

namespace game {

void TutorPointer::Describe(engine::TypeBuilder<TutorPointer>& t) {
    t.Field("animator", &TutorPointer::animator)
        .Field("moveStates", &TutorPointer::moveStates)
        .Between(0, 1)
        .Field("compass", &TutorPointer::compass)
        .Field("bob", &TutorPointer::bob)
        .AtLeast(0)
        .Field("bobRate", &TutorPointer::bobRate)
        .AtLeast(0);
}

void TutorPointer::OnUpdate() {
    if (bob <= 0.0f || GetTransform().ChildCount() == 0) return;
    engine::Transform& look = *GetTransform().GetChild(0);
    // Captured once: adding the offset to the current position instead would make the child climb
    // frame after frame.
    if (!_baseKnown) {
        _base = look.LocalPosition();
        _baseKnown = true;
    }
    const double phase = engine::Time::Get().UnscaledTime() * double(bobRate) * 6.283185307179586;
    // The sine is mapped to 0..1, so with bob 0.2 the child moves between its base and 0.2 above
    // it.
    look.SetLocalPosition(glm::vec3(_base) + glm::vec3(0.0f, bob * float(0.5 + 0.5 * std::sin(phase)), 0.0f));
}

void ArrowAnchor::OnEnable() {
    if (auto* arrows = Locator::Resolve<IArrowSystem>()) arrows->SetAnchor(GetObject());
}

} // namespace game
