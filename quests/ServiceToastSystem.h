#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/render/WorldText.h"
#include "stacking/IToastSystem.h"

namespace game {

// Floating texts from a pool of world-space labels. Each toast pops up from its point over
// 0.3 s (fading in, rising one unit with a slight overshoot), stays 1 s, fades out over 0.3 s
// and goes back to the pool: 1.6 s in all, on the tween clock (real time).
class ServiceToastSystem : public engine::Component, public IToastSystem {
public:
    static constexpr float RiseSeconds = 0.3f;
    static constexpr float StaySeconds = 1.0f;
    static constexpr float FadeSeconds = 0.3f;

    // The label template.
    engine::Ref<engine::WorldText> prefab;

    void Emit(const glm::vec3& position, std::string_view text, const engine::Color& color,
              float size) override;
    // Labels showing now.
    int Showing() const { return _showing; }

    static void Describe(engine::TypeBuilder<ServiceToastSystem>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Transient<int> _showing;
};

// A welcome overlay that goes away, for the rest of the scene, in the first frame in which any
// key, mouse button or touch is down.
class ModelWelcomeScreen : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ModelWelcomeScreen>& t) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Tick();
    engine::Subscription _tick;
};

} // namespace game
