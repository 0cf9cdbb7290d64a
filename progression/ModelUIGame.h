#pragma once

#include "reactive/ModelBehaviour.h"
#include "reactive/Signals.h"

namespace game {

// The in-game screen's model: the button that opens the settings window.
class ModelUIGame : public ModelBehaviour {
public:
    void BtnSettings(SignalClick);

    static void Describe(engine::TypeBuilder<ModelUIGame>& t) {
        t.Base<ModelBehaviour>().Method<&ModelUIGame::BtnSettings>("BtnSettings");
    }
};

} // namespace game
