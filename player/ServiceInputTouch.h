#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"
#include "player/ITouchInput.h"

namespace game {

// The floating joystick: lies on a full-screen UI element at the back, turns presses, drags and
// releases (and the movement keys) into joystick states for one listener, and taps into clicks
// on world objects.
class ServiceInputTouch : public engine::Component,
                          public ITouchInput,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler,
                          public engine::IPointerMoveHandler,
                          public engine::IPointerClickHandler {
public:
    float sensitivity = 5.0f;
    engine::Ref<engine::RectTransform> anchor; // the base graphic
    engine::Ref<engine::RectTransform> stick;  // the knob graphic

    void Register(JoystickListener listener) override;
    void Release(JoystickListener listener) override;
    void Release() override;

    void OnPointerDown(const engine::UiPointerData& e) override;
    void OnPointerMove(const engine::UiPointerData& e) override;
    void OnPointerUp(const engine::UiPointerData& e) override { Release(); }
    void OnPointerClick(const engine::UiPointerData& e) override;

    bool Pressed() const { return _pressed; }

    static void Describe(engine::TypeBuilder<ServiceInputTouch>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Tick();
    void Send() {
        if (_listener) _listener(_joyValue);
    }
    void ShowGraphics(bool show);

    bool _pressed = false;
    bool _btnPressed = false;
    glm::vec2 _pressPosition{0.0f};
    JoystickState _joyValue;
    JoystickListener _listener;
    engine::Subscription _tick;
};

} // namespace game
