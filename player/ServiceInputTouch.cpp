/*
 * Turns pointer events and the two movement axes into JoystickState values for a single listener,
 * and turns clicks into a physics ray that calls OnClick on the object hit. The pointer handlers
 * and Tick both write _joyValue and then call Send, which does nothing without a listener.
 * _pressed tracks the pointer gesture and _btnPressed the axes, so each source goes through its
 * own Press, Move and Release.
 */
#include "player/ServiceInputTouch.h"

#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "player/IClickable.h"
#include "stacking/ICamera.h"

GS_REGISTER_TYPE(game::ServiceInputTouch)

namespace game {

void ServiceInputTouch::Describe(engine::TypeBuilder<ServiceInputTouch>& t) {
    t.Field("sensitivity", &ServiceInputTouch::sensitivity)
        .Field("anchor", &ServiceInputTouch::anchor)
        .Field("stick", &ServiceInputTouch::stick);
}

void ServiceInputTouch::OnCreate() {
    Locator::Single<ITouchInput>().Attach(this);
    ShowGraphics(false);
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&ServiceInputTouch::Tick>(this), _tick);
}

void ServiceInputTouch::OnDestroy() {
    Locator::Single<ITouchInput>().Detach(this);
}

void ServiceInputTouch::Register(JoystickListener listener) {
    // There is no replacing: the current listener must be released, by passing an equal one,
    // before another can register.
    if (_listener) throw std::logic_error("A listener already exists");
    _listener = listener;
}

void ServiceInputTouch::Release(JoystickListener listener) {
    if (!_listener || !(listener == _listener)) throw std::logic_error("Another joystick listener is registered");
    _listener = {};
}

void ServiceInputTouch::ShowGraphics(bool show) {
    if (engine::RectTransform* a = anchor.Get()) a->GetObject().SetActive(show);
    if (engine::RectTransform* s = stick.Get()) s->GetObject().SetActive(show);
}

void ServiceInputTouch::OnPointerDown(const engine::UiPointerData& e) {
    _joyValue = {glm::vec2(0.0f), JoystickEvent::Press};
    _pressed = true;
    _pressPosition = e.position;
    ShowGraphics(true);
    if (engine::RectTransform* a = anchor.Get()) a->SetScreenPosition(e.position);
    if (engine::RectTransform* s = stick.Get()) s->SetScreenPosition(e.position);
    Send();
}

void ServiceInputTouch::OnPointerMove(const engine::UiPointerData& e) {
    // Without a press, _pressPosition holds no start point for this gesture, so the move is
    // ignored.
    if (!_pressed) return;
    _joyValue.action = JoystickEvent::Move;
    // Screen positions run down the screen; joystick values point up.
    const glm::vec2 d = e.position - _pressPosition;
    // With the default sensitivity of 5, a drag of 100 gives a length of 0.5 and one of 200 gives
    // 1; longer drags are scaled back to 1 with their direction kept.
    glm::vec2 value = glm::vec2(d.x, -d.y) * 0.001f * sensitivity;
    const float sq = glm::dot(value, value);
    if (sq > 1.0f) value /= std::sqrt(sq);
    _joyValue.value = value;
    const float dsq = glm::dot(d, d);
    // The knob stays within 100 of the press point, 10000 being that limit squared: a drag of
    // (300, 400) has length 500 and is drawn at (60, 80).
    const glm::vec2 knob = dsq != 0.0f && dsq > 10000.0f ? _pressPosition + d * (100.0f / std::sqrt(dsq)) : e.position;
    if (engine::RectTransform* s = stick.Get()) s->SetScreenPosition(knob);
    Send();
}

void ServiceInputTouch::Release() {
    _pressed = false;
    _joyValue = {glm::vec2(0.0f), JoystickEvent::Release};
    ShowGraphics(false);
    Send();
}

void ServiceInputTouch::OnPointerClick(const engine::UiPointerData& e) {
    auto* camera = Locator::Resolve<ICamera>();
    if (!camera) return;
    const engine::Camera::Ray ray = camera->Camera().ScreenPointToRay(e.position);
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(ray.origin, ray.direction, &hit)) return;
    if (!hit.object) return;
    // Only the first clickable component on the hit object gets the click.
    for (const auto& c : hit.object->Components())
        if (auto* clickable = dynamic_cast<IClickable*>(c.get())) {
            clickable->OnClick();
            return;
        }
}

void ServiceInputTouch::Tick() {
    if (!_listener) return;
    const float h = engine::Input::GetAxis("Horizontal");
    const float v = engine::Input::GetAxis("Vertical");
    const float m = h * h + v * v;
    // The frame in which the axes leave zero sends a Press with a zero value; their actual values
    // follow as Move from the next Tick, and one Release is sent when both return to zero.
    if (_btnPressed) {
        if (m > 0.0f) {
            _joyValue = {glm::vec2(h, v), JoystickEvent::Move};
        } else {
            _btnPressed = false;
            _joyValue = {glm::vec2(0.0f), JoystickEvent::Release};
        }
        Send();
    } else if (m > 0.0f) {
        _btnPressed = true;
        _joyValue = {glm::vec2(0.0f), JoystickEvent::Press};
        Send();
    }
}

} // namespace game
