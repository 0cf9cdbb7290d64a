/*
 * Exercises the link between a model component's observables and the view models on objects below
 * it, inside a small test world. A view model names a member in its property string, and the name
 * is matched against those the model registers in Describe. Value view models bind in the start
 * step, so tests may set property after AddComponent but must step the world before expecting a
 * value. After that, a change on the model reaches the view model within the same call, with no
 * further step. Emitters go the other way and call a named method on the model above them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reactive/AViewModel.h"
#include "reactive/VMActive.h"
#include "tests/common/TestWorld.h"

namespace test {

struct ModelDemo : game::ModelBehaviour {
    game::ObservableData<int> Coins;
    game::ObservableData<bool> Open;
    game::ObservableData<float> Fill;
    game::ObservableData<engine::Ref<engine::Object>> Prefab;
    game::ObservableChannel Ping;
    std::vector<int> clicks;
    void BtnCount(int n) { clicks.push_back(n); }
    // The strings given here are the lookup keys for property and method, so renaming one means
    // changing each test that binds by it.
    static void Describe(engine::TypeBuilder<ModelDemo>& t) {
        t.Base<game::ModelBehaviour>()
            .Member("Coins", &ModelDemo::Coins)
            .Member("Open", &ModelDemo::Open)
            .Member("Fill", &ModelDemo::Fill)
            .Member("Prefab", &ModelDemo::Prefab)
            .Member("Ping", &ModelDemo::Ping)
            .Method<&ModelDemo::BtnCount>("BtnCount");
    }
};

struct VMRecord : game::AViewModel<int> {
    std::vector<int> seen;
    // No test sets Coins to -1, so only a test that assigns this field triggers the destruction.
    int destroyOn = -1; // a value that makes it destroy its own object
    void OnValue(const int& v) override {
        seen.push_back(v);
        // Runs inside the observable's own notification, so the subscriber goes away while
        // SetValue is still on the stack.
        if (v == destroyOn) GetWorld().Destroy(GetObject());
    }
};
struct VMPing : game::AViewModel<game::ObservableChannel> {
    int pings = 0;
    void OnSignal() override { ++pings; }
};
// Adds nothing but the payload type, which has to match the int that BtnCount takes.
struct CountEmitter : game::ASignalEmitter<int> {};

} // namespace test

GS_REGISTER_TYPE(test::ModelDemo)

namespace {

using game::ComparsionMode;
using test::ModelDemo;

class ViewModelTest : public engine::testing::TestWorld {
protected:
    // Must stay declared before model: members are initialized in declaration order, and model's
    // initializer uses this reference.
    engine::Object& modelObject = Make("model");
    ModelDemo& model = modelObject.AddComponent<ModelDemo>();
    // Parents the new object to the model's object, because view models and emitters look for
    // their model above themselves.
    engine::Object& Child(const char* name) { return Make(name, &modelObject); }
};

TEST_F(ViewModelTest, BindsInItsStartStepWithTheCurrentValueAndFollowsChanges) {
    model.Coins.SetValue(5);
    auto& vm = Child("label").AddComponent<test::VMRecord>();
    vm.property = "Coins";
    // Adding the component delivers nothing yet; the first value arrives in the step below, once
    // property is set.
    EXPECT_TRUE(vm.seen.empty());
    world().Step();
    EXPECT_EQ(vm.seen, (std::vector<int>{5}));
    model.Coins.SetValue(6);
    EXPECT_EQ(vm.seen, (std::vector<int>{5, 6}));
    world().Destroy(vm.GetObject());
    world().Step();
    EXPECT_EQ(model.Coins.SubscriberCount(), 0u);
}

TEST_F(ViewModelTest, DestroyedDuringItsModelsEventItLeavesNothingSubscribed) {
    auto& vm = Child("label").AddComponent<test::VMRecord>();
    vm.property = "Coins";
    vm.destroyOn = 7;
    auto& ping = Child("ping").AddComponent<test::VMPing>();
    ping.property = "Ping";
    world().Step();
    // SetValue(7) calls OnValue(7), which destroys the view model's object before SetValue
    // returns.
    model.Coins.SetValue(7);
    world().Step();
    EXPECT_EQ(model.Coins.SubscriberCount(), 0u);
    world().Destroy(ping.GetObject());
    world().Step();
    EXPECT_EQ(model.Ping.SubscriberCount(), 0u);
}

// The model goes first (its component alone): the view models keep nothing that points at it,
// so letting go of them later touches no freed observable.
TEST_F(ViewModelTest, ViewModelsThatOutliveTheirModelLetGoSafely) {
    auto& vm = Child("label").AddComponent<test::VMRecord>();
    vm.property = "Coins";
    auto& ping = Make("ping", &modelObject);
    ping.SetActive(false); // created below the finished model, so it binds when activated
    ping.AddComponent<test::VMPing>().property = "Ping";
    ping.SetActive(true);
    world().Step();
    // Asserts that both view models really bound; otherwise the destruction below would prove
    // nothing.
    ASSERT_EQ(model.Coins.SubscriberCount(), 1u);
    ASSERT_EQ(model.Ping.SubscriberCount(), 1u);
    world().Destroy(model);
    world().Step();
    // No expectation follows: the test passes if both late destructions run without crashing.
    world().Destroy(vm.GetObject());
    world().Destroy(ping);
    world().Step();
}

TEST_F(ViewModelTest, MissingOrMistypedMembersStaySilent) {
    auto& wrongType = Child("a").AddComponent<test::VMRecord>();
    wrongType.property = "Open";
    auto& absent = Child("b").AddComponent<test::VMRecord>();
    absent.property = "Nope";
    world().Step();
    model.Open.SetValue(true);
    EXPECT_TRUE(wrongType.seen.empty());
    EXPECT_TRUE(absent.seen.empty());
    // The lookup matches type as well as name. Asking for an int called Open yields null, asking
    // for a bool yields the member itself, and a value member does not count as a channel.
    EXPECT_EQ(model.GetObservableData<int>("Open"), nullptr);
    EXPECT_EQ(model.GetObservableData<bool>("Open"), &model.Open);
    EXPECT_EQ(model.GetObservableChannel("Coins"), nullptr);
}

// The view model has to stay subscribed while its own object is inactive, or nothing could switch
// that object on again.
TEST_F(ViewModelTest, VMActiveSwitchesItsOwnObjectBackOn) {
    auto& vm = Child("panel").AddComponent<game::VMActive>();
    vm.property = "Open";
    world().Step();
    EXPECT_FALSE(vm.GetObject().ActiveSelf());
    model.Open.SetValue(true);
    EXPECT_TRUE(vm.GetObject().ActiveSelf());
    vm.invert = true;
    // Changing invert sends no notification, so Touch delivers the unchanged true again, which now
    // turns the object off.
    model.Open.Touch();
    EXPECT_FALSE(vm.GetObject().ActiveSelf());
}

TEST_F(ViewModelTest, ThresholdViewModelsCompareByMode) {
    // Equality passes in all three modes: Min means at least the condition, Max at most. Exact has
    // no tolerance, since 0.9999999f is a distinct float just below 1 and must fail.
    struct Case {
        ComparsionMode mode;
        float condition, value;
        bool active;
    } floats[] = {
        {ComparsionMode::Exact, 1.0f, 1.0f, true},  {ComparsionMode::Exact, 1.0f, 0.9999999f, false},
        {ComparsionMode::Min, 0.5f, 0.5f, true},    {ComparsionMode::Min, 0.5f, 0.4f, false},
        {ComparsionMode::Max, 0.5f, 0.5f, true},    {ComparsionMode::Max, 0.5f, 0.6f, false},
    };
    auto& vm = Child("f").AddComponent<game::VMActiveFloat>();
    vm.property = "Fill";
    world().Step();
    for (const auto& c : floats) {
        vm.mode = c.mode;
        vm.condition = c.condition;
        // Mode and condition are set before this call because they are applied when a value
        // arrives.
        model.Fill.Invoke(c.value);
        EXPECT_EQ(vm.GetObject().ActiveSelf(), c.active) << int(c.mode) << " " << c.condition << " " << c.value;
    }
    auto& vi = Child("i").AddComponent<game::VMActiveInt>();
    vi.property = "Coins";
    vi.mode = ComparsionMode::Max;
    vi.condition = 3;
    world().Step();
    // With Max and a condition of 3, the values 1 and 3 leave the object on and 4 turns it off.
    for (int v : {1, 3, 4}) {
        model.Coins.SetValue(v);
        EXPECT_EQ(vi.GetObject().ActiveSelf(), v <= 3) << v;
    }
    // A mode outside the handled ones throws when the next value arrives, and the exception passes
    // through SetValue to its caller.
    vi.mode = ComparsionMode(7);
    EXPECT_THROW(model.Coins.SetValue(9), std::out_of_range);
}

TEST_F(ViewModelTest, VMPrefabReplacesItsChild) {
    engine::Object& a = world().CreateTemplate("A");
    engine::Object& b = world().CreateTemplate("B");
    engine::Object& holder = Child("holder");
    // Moved off the origin so that the local position check means something: a child left at the
    // world origin would read (-3, 0, 0) instead of zero.
    holder.GetTransform().SetPosition({3, 0, 0});
    auto& vm = holder.AddComponent<game::VMPrefab>();
    vm.property = "Prefab";
    world().Step();
    EXPECT_EQ(holder.GetTransform().ChildCount(), 0u);
    model.Prefab.SetValue(&a);
    ASSERT_EQ(holder.GetTransform().ChildCount(), 1u);
    EXPECT_EQ(holder.GetTransform().GetChild(0)->GetObject().Name(), "A");
    EXPECT_EQ(holder.GetTransform().GetChild(0)->LocalPosition(), glm::vec3(0));
    model.Prefab.SetValue(&b);
    // Gives the old child a frame to go, so that the count below sees only the replacement.
    world().Step();
    ASSERT_EQ(holder.GetTransform().ChildCount(), 1u);
    EXPECT_EQ(holder.GetTransform().GetChild(0)->GetObject().Name(), "B");
}

TEST_F(ViewModelTest, ChannelViewModelsAndEmittersReachTheModel) {
    auto& ping = Child("p").AddComponent<test::VMPing>();
    ping.property = "Ping";
    // Subscribed when created (already, since it was added to a live object): no initial call.
    model.Ping.Invoke();
    EXPECT_EQ(ping.pings, 0) << "the property is set after creation here";
    auto& late = Make("late", &modelObject);
    // Being inactive delays the subscription until SetActive(true), when property already names
    // the channel; the first ping was added to a live object and missed it.
    late.SetActive(false);
    auto& ping2 = late.AddComponent<test::VMPing>();
    ping2.property = "Ping";
    late.SetActive(true);
    model.Ping.Invoke();
    EXPECT_EQ(ping2.pings, 1);

    auto& emitter = Child("e").AddComponent<test::CountEmitter>();
    emitter.method = "BtnCount";
    emitter.Emit(3);
    emitter.Emit(4);
    EXPECT_EQ(model.clicks, (std::vector<int>{3, 4}));
    auto& nowhere = Make("orphan").AddComponent<test::CountEmitter>();
    nowhere.method = "BtnCount";
    nowhere.Emit(1); // no model above: nothing happens
}

} // namespace
