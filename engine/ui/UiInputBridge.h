#pragma once

#include "engine/input/Input.h"

namespace engine {

// Hands every pointer event of the input system to the UI event system first (UI priority).
// A game that draws a UI makes one and keeps it for the UI's life.
class UiInputBridge final : public IPointerListener {
public:
    UiInputBridge() { Input::AddPointerListener(*this, PointerPriority::UI); }
    ~UiInputBridge() override { Input::RemovePointerListener(*this); }
    UiInputBridge(const UiInputBridge&) = delete;
    UiInputBridge& operator=(const UiInputBridge&) = delete;

    bool OnPointer(const PointerEvent& event) override;
};

} // namespace engine
