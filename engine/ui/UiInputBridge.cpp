/*
 * Turns input pointer events into UI ones and returns the UI event system's answer unchanged.
 */
#include "engine/ui/UiInputBridge.h"

#include "engine/ui/UiEventSystem.h"

namespace engine {

bool UiInputBridge::OnPointer(const PointerEvent& e) {
    // Any phase other than Down or Up becomes a Move.
    const UiPointerType type = e.phase == PointerPhase::Down ? UiPointerType::Down
                               : e.phase == PointerPhase::Up ? UiPointerType::Up
                                                             : UiPointerType::Move;
    return UiEventSystem::HandlePointer({e.pointerId, type, e.position});
}

} // namespace engine
