/*
 * Turns the number of built nodes into the values of a progress bar. OnCreate fills the node list
 * from the scene if none was authored, shows the bar and starts the tick; Tick then recounts from
 * scratch, so no node has to report its changes. OnDestroy hides the bar again.
 */
#include "progression/ServiceLevelProgress.h"

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "progression/IUILevelProgress.h"
#include "progression/ModelLevelNode.h"

GS_REGISTER_TYPE(game::ServiceLevelProgress)

namespace game {

void ServiceLevelProgress::Describe(engine::TypeBuilder<ServiceLevelProgress>& t) {
    t.Base<ModelBehaviour>().Field("modelLevelNodes", &ServiceLevelProgress::modelLevelNodes);
}

void ServiceLevelProgress::OnCreate() {
    // Every object of the scene exists by now: a scene is built whole before its creation steps.
    if (modelLevelNodes.empty())
        if (engine::Scene* scene = GetObject().GetScene()) {
            // Gathered as plain pointers and then stored as Refs, which Tick checks for null
            // before use.
            std::vector<ModelLevelNode*> found;
            for (engine::Object* root : scene->RootObjects())
                root->GetComponentsInChildren(found, true);
            modelLevelNodes.assign(found.begin(), found.end());
        }
    if (auto* bar = Locator::Resolve<IUILevelProgress>()) bar->Visible().SetValue(true);
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&ServiceLevelProgress::Tick>(this), _tick);
}

void ServiceLevelProgress::OnDestroy() {
    if (auto* bar = Locator::Resolve<IUILevelProgress>()) bar->Visible().SetValue(false);
}

void ServiceLevelProgress::Tick() {
    // An empty list leaves the bar's values alone and keeps the division below from having a zero
    // divisor.
    if (modelLevelNodes.empty()) return;
    int built = 0;
    // A node counts from level 1 on; further upgrades do not add to the count.
    for (const engine::Ref<ModelLevelNode>& ref : modelLevelNodes)
        if (ModelLevelNode* node = ref.Get(); node && node->NodeLevel().Value() > 0) ++built;
    auto* bar = Locator::Resolve<IUILevelProgress>();
    if (!bar) return;
    // Both sides are made float, since integer division would give 0 until the last node is built:
    // 3 of 12 gives 0.25 and the text "3/12".
    bar->Progress().SetValue(float(built) / float(modelLevelNodes.size()));
    bar->ProgressLabel().SetValue(std::to_string(built));
    // Short enough to stay in the string's own buffer: no allocation per frame.
    bar->ProgressOfTotal().SetValue(std::to_string(built) + "/" + std::to_string(modelLevelNodes.size()));
}

} // namespace game
