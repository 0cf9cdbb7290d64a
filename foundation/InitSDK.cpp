/*
 * Starts the global services once the publisher SDK is ready. OnCreate either goes straight to
 * AfterInit or leaves a subscription that leads there later, and both paths end in
 * GlobalServices::Init.
 */
#include "foundation/InitSDK.h"

#include <stdexcept>

#include "engine/assets/AssetDatabase.h"
#include "engine/platform/PublisherSdk.h"
#include "engine/reflect/Reflect.h"
#include "foundation/GlobalServices.h"

GS_REGISTER_TYPE(game::InitSDK)

namespace game {

void InitSDK::OnCreate() {
    auto& sdk = engine::PublisherSdk::Get();
    if (sdk.IsInitialized()) {
        AfterInit();
        return;
    }
    sdk.SubscribeInitialized(engine::Action::Bind<&InitSDK::OnInitialized>(this), _initialized);
}

void InitSDK::OnDisable() {
    // Disabled while still waiting, the component gives up its subscription, so the callback no
    // longer reaches it.
    _initialized.Reset();
}

void InitSDK::OnInitialized() { AfterInit(); }

void InitSDK::AfterInit() {
    // Built-in resources first (tests place it there), else the asset file of that name.
    auto services = engine::Resources::Load<GlobalServices>("GlobalServices");
    if (!services) services = engine::AssetDatabase::Get().LoadAsset<GlobalServices>("GlobalServices");
    services->Init();
}

} // namespace game
