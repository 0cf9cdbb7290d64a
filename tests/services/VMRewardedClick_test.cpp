/*
 * Checks a button that shows an advertisement before it passes its click on to the model. A tap
 * travels from the UI event system to the button, which hands a callback to the rewarded service;
 * the model's click count rises only when that callback runs. The fake service stores the
 * callbacks, so a test decides when the reward comes, even after the button is gone. The event
 * system keeps state outside the world and is reset around each test.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "foundation/Locator.h"
#include "player/IRewarded.h"
#include "services/VMRewardedClick.h"
#include "tests/reactive/ViewFixture.h"

GS_REGISTER_TYPE(test::ModelViews)

namespace {

using engine::UiPointerType;
using game::VMRewardedClick;

// A rewarded service whose advertisements the test ends by hand.
struct FakeRewarded : engine::Component, game::IRewarded {
    game::ObservableData<bool> ready{true};
    // One entry per advertisement asked for, so its size also counts the requests.
    std::vector<engine::Action> pending;
    game::ObservableData<bool>& Ready() override { return ready; }
    void Show(engine::Action onReward) override { pending.push_back(onReward); }
    // Being attached only while it exists lets a test remove the service by destroying its object.
    void OnCreate() override { game::Locator::Single<game::IRewarded>().Attach(this); }
    void OnDestroy() override { game::Locator::Single<game::IRewarded>().Detach(this); }
};

// A 100 x 100 rewarded button at the top left of a full-screen canvas.
class RewardedClickTest : public test::ViewFixture {
protected:
    RewardedClickTest() {
        world().System<engine::UiSystem>();
        engine::UiScreen::Reset();
        engine::UiEventSystem::Reset();
    }
    ~RewardedClickTest() override { engine::UiEventSystem::Reset(); }
    // The first text lists the button's components, the second those of the canvas above it. The
    // world is stepped once before the button is returned for tapping.
    engine::Object& Button() {
        engine::Object& b =
            Build(R"({"RectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                      "sizeDelta": [100, 100]}},
                     {"Image": {}}, {"VMRewardedClick": {"method": "BtnClick"}})",
                  R"({"Canvas": {}}, {"UiRaycaster": {}})");
        world().Step();
        return b;
    }
    // Down and up land on the same point; the default is the middle of the 100 x 100 button.
    static void Tap(glm::vec2 at = {50, 50}) {
        engine::UiEventSystem::HandlePointer({0, UiPointerType::Down, at});
        engine::UiEventSystem::HandlePointer({0, UiPointerType::Up, at});
    }

    // Initialised after the ViewFixture base, so the world already exists when Make is called.
    FakeRewarded& rewarded = Make("rewarded").AddComponent<FakeRewarded>();
};

TEST_F(RewardedClickTest, ATapAsksForAnAdvertisementAndSignalsOnlyOnceItIsEarned) {
    engine::Object& button = Button();
    auto& image = *button.GetComponent<engine::Image>();
    engine::UiEventSystem::HandlePointer({0, UiPointerType::Down, {50, 50}});
    EXPECT_EQ(image.RendererColor(), VMRewardedClick::kPressed);
    engine::UiEventSystem::HandlePointer({0, UiPointerType::Up, {50, 50}});
    EXPECT_EQ(image.RendererColor(), VMRewardedClick::kReleased);
    ASSERT_EQ(rewarded.pending.size(), 1u);
    EXPECT_EQ(model->clicks, 0) << "nothing before the reward";
    rewarded.pending[0]();
    EXPECT_EQ(model->clicks, 1);

    Tap({400, 400});
    EXPECT_EQ(rewarded.pending.size(), 1u) << "a tap beside the button asks for nothing";
}

TEST_F(RewardedClickTest, ARewardForADestroyedButtonSendsNothing) {
    engine::Object& button = Button();
    Tap();
    ASSERT_EQ(rewarded.pending.size(), 1u);
    world().Destroy(button);
    world().Step();
    // The callback outlives the button, so it has to notice that the button is gone before it
    // signals.
    rewarded.pending[0]();
    EXPECT_EQ(model->clicks, 0);
}

TEST_F(RewardedClickTest, WithoutARewardedServiceATapDoesNothing) {
    engine::Object& button = Button();
    world().Destroy(rewarded.GetObject());
    // The rewarded reference is dead after this step; the test reads only the model and the
    // button.
    world().Step();
    Tap();
    EXPECT_EQ(model->clicks, 0);
    EXPECT_TRUE(button.ActiveSelf());
}

} // namespace
