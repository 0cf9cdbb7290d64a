#pragma once

#include <memory>
#include <string>

#include <glm/vec4.hpp>

#include "engine/anim/Gradient.h"
#include "reactive/ModelBehaviour.h"
#include "reactive/Signals.h"

namespace game {

class LootableDefinition;

// A rectangle on screen in logical pixels, origin top left. JSON: {"x":0,"y":0,"width":0,"height":0}.
struct ScreenRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    static void Describe(engine::TypeBuilder<ScreenRect>& t) {
        t.Field("x", &ScreenRect::x)
            .Field("y", &ScreenRect::y)
            .Field("width", &ScreenRect::width)
            .Field("height", &ScreenRect::height);
    }
};

// A developer's frame-rate monitor. Display mode: every GUI pass smooths the loop's frame rate
// into "Label" (two digits at least) coloured by `grad` ("LabelColor", 0 at 30 fps, 1 at 60),
// for a counter button drawn at `position`; tapping it ("BtnCounter") grants 99999 of `type`.
// Report mode (`logMode`): once more than `timerTick` seconds of game time have passed, sends
// the frame rate, rounded up, to analytics as "AverageFPS", and starts counting again.
class ServiceTinyFps : public ModelBehaviour {
public:
    // What a tap on the counter grants.
    static constexpr int Grant = 99999;

    ScreenRect position;
    engine::Gradient grad;
    std::shared_ptr<LootableDefinition> type;
    bool logMode = false;
    // Between two reports [seconds of game time].
    float timerTick = 20.0f;
    // Since the last report [seconds of game time].
    float timer = 0.0f;

    ObservableData<std::string> Label;
    ObservableData<glm::vec4> LabelColor{glm::vec4(1.0f)};

    ServiceTinyFps();

    void BtnCounter(SignalClick);
    // The smoothed rate shown.
    float Fps() const { return _fps; }
    // "{0:00}": rounded, at least two digits (7.2 is "07").
    static std::string FormatFps(float fps);

    static void Describe(engine::TypeBuilder<ServiceTinyFps>& t);

protected:
    void OnUpdate() override;
    void OnGui() override;

private:
    float _fps = 0.0f;
};

} // namespace game
