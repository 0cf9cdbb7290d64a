// The effect view models the level data uses: the zones' radial fill and the quest window's bounce.
#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "tests/reactive/ViewFixture.h"
#include "tween/VMSpriteFill.h"
#include "tween/VMTweenBounce.h"

GS_REGISTER_TYPE(test::ModelViews)

namespace {

using EffectViews = test::ViewFixture;

TEST_F(EffectViews, SpriteFillTurnsTheValueIntoDegreesOfArcClampedAndOptionallyInverted) {
    struct Case {
        bool invert;
        float value, arc;
    } cases[] = {{false, 0.0f, 0.0f},  {false, 0.5f, 180.0f}, {false, 1.7f, 360.0f},
                 {false, -0.2f, 0.0f}, {true, 0.25f, 270.0f}, {true, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        engine::Object& view = Build(
            std::string(R"({"SpriteRenderer": {}}, {"VMSpriteFill": {"property": "Amount", "invert": )") +
            (c.invert ? "true" : "false") + "}}");
        model->Amount.SetValue(c.value);
        world().Step(); // binds in its start step, with the present value
        EXPECT_FLOAT_EQ(
            view.GetComponent<engine::SpriteRenderer>()->GetMaterialFloat(game::VMSpriteFill::kArcKey), c.arc)
            << "value " << c.value << (c.invert ? " inverted" : "");
    }
}

TEST_F(EffectViews, BounceSquashesOverThreeTenthsOfASecondAndEndsAtRest) {
    engine::Object& view = Build(R"({"VMTweenBounce": {"property": "Ping"}})");
    world().Step();
    model->Ping.Invoke();
    StepSeconds(0.15); // halfway: the strongest squash, 0.25
    const glm::vec3 mid = view.GetTransform().LocalScale();
    EXPECT_NEAR(mid.y, game::VMTweenBounce::Squash(0.25f).y, 0.02f);
    EXPECT_GT(mid.x, 1.05f);
    EXPECT_NEAR(mid.x, mid.z, 1e-6f);
    StepSeconds(0.3);
    EXPECT_EQ(view.GetTransform().LocalScale(), glm::vec3(1.0f));

    // Destroyed while squashing: the tween ends quietly.
    model->Ping.Invoke();
    StepFrames(3);
    world().Destroy(view.GetTransform().Parent()->GetObject());
    StepSeconds(0.5);
}

} // namespace
