#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Transient.h"
#include "engine/render/Sprite.h"
#include "engine/tasks/Task.h"
#include "reactive/ModelBehaviour.h"
#include "reactive/Signals.h"
#include "services/IOfferBonus.h"

namespace game {

// The bonus offer dialog. Show pauses the game (time scale 0), shows the title, icon and accept
// button, stops the avatar 100 ms later and shows the dismiss button after a further 2 s of real
// time; either button resumes the game, accept also runs the offer's action. Nothing in the game
// opens it yet: `gearstack --offer-bonus` shows one.
class ModelUIOfferBonus : public ModelBehaviour, public IOfferBonus {
public:
    // Real time from Show to the avatar's stop, and from then to the dismiss button [ms].
    static constexpr double StopAfterMs = 100.0;
    static constexpr double DismissAfterMs = 2000.0;

    ObservableData<bool> Visible{false};
    ObservableData<std::string> LabelTitle;
    ObservableData<std::string> LabelButton;
    ObservableData<std::shared_ptr<engine::Sprite>> ImageIcon;
    ObservableData<bool> DismissVisible{false};
    // Fired by each Show, for the dialog's pop-in views.
    ObservableChannel Shown;

    void Show(std::string title, std::shared_ptr<engine::Sprite> icon, std::string buttonText,
              std::function<void()> onAccept) override;
    void BtnAccept(SignalClick);
    void BtnDismiss(SignalClick);

    static void Describe(engine::TypeBuilder<ModelUIOfferBonus>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static engine::Task<> Steps(engine::Ref<ModelUIOfferBonus> self, int show);

    std::function<void()> _onAccept;
    // Which Show the running steps belong to: a later Show outdates the earlier steps.
    engine::Transient<int> _show;
};

} // namespace game
