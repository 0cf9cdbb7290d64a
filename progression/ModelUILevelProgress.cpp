/*
 * Makes the progress bar reachable through the locator under its interface while the component
 * exists, and registers its values by name for views to bind to.
 */
#include "progression/ModelUILevelProgress.h"

#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::ModelUILevelProgress)

namespace game {

void ModelUILevelProgress::Describe(engine::TypeBuilder<ModelUILevelProgress>& t) {
    t.Base<ModelBehaviour>()
        .Member("Visible", &ModelUILevelProgress::_visible)
        .Member("Progress", &ModelUILevelProgress::_progress)
        .Member("ProgressLabel", &ModelUILevelProgress::_progressLabel)
        .Member("ProgressOfTotal", &ModelUILevelProgress::_progressOfTotal);
}

void ModelUILevelProgress::OnCreate() {
    Locator::Single<IUILevelProgress>().Attach(this);
}

void ModelUILevelProgress::OnDestroy() {
    // Pairs with the Attach in OnCreate; without it the locator would keep pointing at a destroyed
    // bar.
    Locator::Single<IUILevelProgress>().Detach(this);
}

} // namespace game
