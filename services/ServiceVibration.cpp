/*
 * Puts all IVibration patterns through one gate: each goes to Play, which hands it to the engine
 * only when Ready grants a slot.
 */
#include "services/ServiceVibration.h"

#include "engine/core/Time.h"
#include "foundation/Locator.h"
#include "reactive/ObservableUtils.h"

GS_REGISTER_TYPE(game::ServiceVibration)

namespace game {

void ServiceVibration::Describe(engine::TypeBuilder<ServiceVibration>& t) {
    t.Base<ModelBehaviour>().Member("IsActive", &ServiceVibration::_isActive);
}

void ServiceVibration::OnCreate() {
    Locator::Single<IVibration>().Attach(this);
    ObservableUtils::ConnectPref(_isActive, "vibrationActive", true);
}

bool ServiceVibration::Ready() {
    if (!_isActive.Value()) return false;
    const double now = engine::Time::Get().RealtimeSinceStartup();
    if (now < _ready) return false;
    // Refused calls do not move the slot: after a haptic at 5.0 s, one at 5.05 s is dropped and
    // one at 5.2 s plays.
    _ready = now + MinInterval;
    return true;
}

void ServiceVibration::Play(engine::HapticPattern pattern) {
    if (Ready()) engine::Haptics::Play(pattern);
}

} // namespace game
