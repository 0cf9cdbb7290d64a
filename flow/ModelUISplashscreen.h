#pragma once

#include <string>

#include "engine/core/Transient.h"
#include "flow/ISplashscreen.h"
#include "reactive/ModelBehaviour.h"
#include "tween/EZ.h"

namespace game {

// The splash that covers level loads: a message and a bar that always takes five seconds to
// fill (quickly at first), whatever the real loading progress.
class ModelUISplashscreen : public ModelBehaviour, public ISplashscreen {
public:
    ObservableData<bool> Visible{false};
    ObservableData<std::string> Message;
    ObservableData<float> Progress{0.0f};

    engine::Task<> Show(std::string label) override;
    void Hide() override { Visible.SetValue(false); }

    static void Describe(engine::TypeBuilder<ModelUISplashscreen>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Transient<EZ> _fill;
};

} // namespace game
