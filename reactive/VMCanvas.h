#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "reactive/AViewModel.h"

namespace game {

// Shows and hides a whole canvas. When created it takes the object's canvas group (adding one
// if missing), scaler and ray caster, and switches them and the canvas off: the canvas starts
// hidden. A value unlike the canvas's enabled state switches them all to the value.
class VMCanvas : public AViewModel<bool, engine::Canvas> {
public:
    static void Describe(engine::TypeBuilder<VMCanvas>& t);

protected:
    void OnCreate() override;
    void OnValue(const bool& value) override;

    engine::Canvas* CanvasComponent() { return ComponentRef(); }
    engine::CanvasGroup* Group() const { return _group.Get(); }
    engine::CanvasScaler* Scaler() const { return _scaler.Get(); }
    engine::UiRaycaster* Raycaster() const { return _raycaster.Get(); }

private:
    engine::Ref<engine::CanvasGroup> _group;
    engine::Ref<engine::CanvasScaler> _scaler;
    engine::Ref<engine::UiRaycaster> _raycaster;
};

} // namespace game
