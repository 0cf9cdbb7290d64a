#pragma once

#include <memory>

#include "engine/anim/Gradient.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiEventSystem.h"
#include "reactive/AViewModel.h"
#include "reactive/Signals.h"

namespace game {

// The view models of a UI image on their own object. Sprites travel as shared sprite assets.

// Image colour = the value.
class VMImageColor : public AViewModel<engine::Color, engine::Image> {
public:
    static void Describe(engine::TypeBuilder<VMImageColor>& t);

protected:
    void OnValue(const engine::Color& value) override;
};

// Image colour = `gradient` at the value.
class VMImageColorGradient : public AViewModel<float, engine::Image> {
public:
    engine::Gradient gradient;
    static void Describe(engine::TypeBuilder<VMImageColorGradient>& t);

protected:
    void OnValue(const float& value) override;
};

// Image sprite = the value.
class VMImageContent : public AViewModel<std::shared_ptr<engine::Sprite>, engine::Image> {
public:
    static void Describe(engine::TypeBuilder<VMImageContent>& t);

protected:
    void OnValue(const std::shared_ptr<engine::Sprite>& value) override;
};

// Image fill amount = the value [Limits: 0..1; clamped].
class VMImageFill : public AViewModel<float, engine::Image> {
public:
    static void Describe(engine::TypeBuilder<VMImageFill>& t);

protected:
    void OnValue(const float& value) override;
};

// Image sprite = `onTrue` or `onFalse`.
class VMImageToggle : public AViewModel<bool, engine::Image> {
public:
    std::shared_ptr<engine::Sprite> onTrue;
    std::shared_ptr<engine::Sprite> onFalse;
    static void Describe(engine::TypeBuilder<VMImageToggle>& t);

protected:
    void OnValue(const bool& value) override;
};

// A tappable UI element: pointer down tints its graphic grey (through the graphic's renderer
// colour, so the element's own colour is kept), pointer up restores it wherever the pointer is,
// and a click (down and up on the element) sends a SignalClick to the model's `method`.
class VMImageClick : public ASignalEmitter<SignalClick, engine::AGraphic>,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerClickHandler {
public:
    static constexpr engine::Color kPressed{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr engine::Color kReleased{1.0f, 1.0f, 1.0f, 1.0f};

    static void Describe(engine::TypeBuilder<VMImageClick>& t);

    void OnPointerDown(const engine::UiPointerData& e) override;
    void OnPointerUp(const engine::UiPointerData& e) override;
    void OnPointerClick(const engine::UiPointerData& e) override;
};

} // namespace game
