/*
 * Exercises the start-up sequence that creates the global services from templates and then the
 * game core, and the entry component that holds it back until the publisher SDK is initialised.
 * The template components write a line to g_events from OnCreate, noting which services the
 * Locator can resolve at that moment. Comparing those lines checks both the creation order and
 * what was reachable at each point. SetUp empties the list, which is shared by the tests.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/PublisherSdk.h"
#include "foundation/GlobalServices.h"
#include "foundation/InitSDK.h"
#include "foundation/Locator.h"
#include "tests/common/TestWorld.h"

namespace {

std::vector<std::string> g_events;

struct IX {
    virtual ~IX() = default;
};
struct IY {
    virtual ~IY() = default;
};

template <class I>
struct ServiceOf : engine::Component, I {
    std::string tag;
    void OnCreate() override {
        // Attaching comes before the record, so a service sees itself: X logs "X=yes Y=no" because
        // Y does not exist yet.
        game::Locator::Single<I>().Attach(this);
        g_events.push_back(tag + " created; X=" + (game::Locator::Resolve<IX>() ? "yes" : "no") +
                           " Y=" + (game::Locator::Resolve<IY>() ? "yes" : "no"));
    }
    void OnDestroy() override { game::Locator::Single<I>().Detach(this); }
};
struct Core : engine::Component {
    void OnCreate() override { g_events.push_back(std::string("core created; Y=") + (game::Locator::Resolve<IY>() ? "yes" : "no")); }
};

class BootstrapTest : public engine::testing::TestWorld {
protected:
    std::shared_ptr<game::GlobalServices> MakeServices() {
        auto services = std::make_shared<game::GlobalServices>();
        engine::Object& x = world().CreateTemplate("ServiceX");
        // The tag is set on the template and has to reach the instance before its OnCreate runs,
        // which logs it. Building templates must log nothing itself, or the exact event lists
        // below would not match.
        x.AddComponent<ServiceOf<IX>>().tag = "X";
        engine::Object& y = world().CreateTemplate("ServiceY");
        y.AddComponent<ServiceOf<IY>>().tag = "Y";
        engine::Object& core = world().CreateTemplate("GameCore");
        core.AddComponent<Core>();
        services->globalServices = {&x, &y};
        services->gameCore = &core;
        return services;
    }
    void SetUp() override { g_events.clear(); }
};

TEST_F(BootstrapTest, ServicesAreCreatedInListOrderThenTheCore) {
    MakeServices()->Init();
    EXPECT_EQ(g_events, (std::vector<std::string>{"X created; X=yes Y=no", "Y created; X=yes Y=yes", "core created; Y=yes"}));
    engine::Object* x = world().PersistentScene().RootObjects()[0];
    EXPECT_EQ(x->Name(), "~ ServiceX ~");
    EXPECT_EQ(world().PersistentScene().RootObjects().back()->Name(), "GameCore");
}

TEST_F(BootstrapTest, AMissingTemplateEndsTheBootstrapThere) {
    auto services = MakeServices();
    // The empty reference lands at index 1, making the list X, empty, Y. X is already up when Init
    // throws, and neither Y nor the core follows.
    services->globalServices.insert(services->globalServices.begin() + 1, engine::Ref<engine::Object>());
    EXPECT_THROW(services->Init(), std::runtime_error);
    EXPECT_EQ(g_events, (std::vector<std::string>{"X created; X=yes Y=no"}));
}

TEST_F(BootstrapTest, InitSdkWaitsForThePublisherSdk) {
    engine::Resources::Add("GlobalServices", MakeServices());
    engine::PublisherSdk::Get().Start();
    Make("Entry").AddComponent<game::InitSDK>();
    EXPECT_TRUE(g_events.empty());
    world().Step(); // the SDK reports initialised at the end of the first frame
    EXPECT_EQ(g_events.size(), 3u);
    // Already initialised: a new entry object boots at once.
    g_events.clear();
    Make("Entry2").AddComponent<game::InitSDK>();
    EXPECT_EQ(g_events.size(), 3u);
}

TEST_F(BootstrapTest, ADisabledEntryStopsWaiting) {
    engine::Resources::Add("GlobalServices", MakeServices());
    engine::PublisherSdk::Get().Start();
    // Deactivated before the first step, so the SDK's report at the end of that frame must find
    // nobody waiting.
    Make("Entry").AddComponent<game::InitSDK>().GetObject().SetActive(false);
    StepFrames(2);
    EXPECT_TRUE(g_events.empty());
}

} // namespace
