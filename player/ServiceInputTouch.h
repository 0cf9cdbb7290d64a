#pragma once

#include <map>

#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"
#include "player/ITouchInput.h"

namespace game {

// A world object that reacts to a tap.
class IClickable {
public:
    virtual ~IClickable() = default;
    virtual void OnClick() = 0;
};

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

// Calls a listener when its key goes down (at most one per frame).
class IKeyInput {
public:
    virtual ~IKeyInput() = default;
    virtual void Register(engine::KeyCode key, engine::Action listener) = 0;
    virtual void Release(engine::KeyCode key, engine::Action listener) = 0;
};

class ServiceInputKey : public engine::Component, public IKeyInput {
public:
    std::map<engine::KeyCode, engine::Action> Listeners;

    void Register(engine::KeyCode key, engine::Action listener) override { Listeners[key] = listener; }
    void Release(engine::KeyCode key, engine::Action listener) override;

    static void Describe(engine::TypeBuilder<ServiceInputKey>&) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Tick();
    engine::Subscription _tick;
};

} // namespace game
