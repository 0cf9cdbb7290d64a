#pragma once

#include "engine/core/Component.h"
#include "services/IBanner.h"

namespace game {

// No banner is connected: it only remembers whether it is on.
class ServiceBanner : public engine::Component, public IBanner {
public:
    bool Enabled() const override { return _enabled; }
    void SetEnabled(bool enabled) override { _enabled = enabled; }
    static void Describe(engine::TypeBuilder<ServiceBanner>&) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    bool _enabled = false;
};

} // namespace game
