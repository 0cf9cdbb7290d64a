/*
 * Calls at most one registered listener per frame, for a key that went down in that frame. Tick
 * runs from the pre-update subscription made in OnCreate and reads the Listeners map that Register
 * and Release edit.
 */
#include "player/ServiceInputKey.h"

#include <stdexcept>

#include "engine/input/Input.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"

GS_REGISTER_TYPE(game::ServiceInputKey)

namespace game {

void ServiceInputKey::OnCreate() {
    Locator::Single<IKeyInput>().Attach(this);
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&ServiceInputKey::Tick>(this), _tick);
}

void ServiceInputKey::OnDestroy() {
    Locator::Single<IKeyInput>().Detach(this);
}

void ServiceInputKey::Release(engine::KeyCode key, engine::Action listener) {
    auto it = Listeners.find(key);
    if (it == Listeners.end()) throw std::out_of_range("no key listener for this key");
    // A listener already replaced by another for this key leaves the newer one in place.
    if (it->second == listener) Listeners.erase(it);
}

void ServiceInputKey::Tick() {
    if (!engine::Input::AnyKeyDown()) return;
    // When several registered keys go down together, the first in map order is served and the rest
    // are dropped for that frame.
    for (const auto& [key, callback] : Listeners)
        if (engine::Input::GetKeyDown(key)) {
            if (callback) callback();
            return;
        }
}

} // namespace game
