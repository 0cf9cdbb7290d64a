/*
 * Opens the settings window on a click; with no window registered the click does nothing.
 */
#include "progression/ModelUIGame.h"

#include "foundation/Locator.h"
#include "progression/IUISettings.h"

GS_REGISTER_TYPE(game::ModelUIGame)

namespace game {

void ModelUIGame::BtnSettings(SignalClick) {
    if (auto* settings = Locator::Resolve<IUISettings>()) settings->Show();
}

} // namespace game
