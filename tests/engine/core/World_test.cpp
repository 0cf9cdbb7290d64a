/*
 * Drives a World through object creation, activation, frames, scene unloading and teardown, and
 * checks which component callbacks run and in what order. Components append to one global log,
 * which a test empties before the part it examines and compares afterwards. Other tests count
 * allocations, hook calls or fixed steps instead. Most use the world of the inherited fixture; the
 * teardown test builds its own so that it can read the log after that world is gone.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::Object;
using engine::Ref;

// Global so that it outlives the worlds whose components write to it, including what they log
// while being torn down.
std::vector<std::string> g_log;

// Records every lifecycle callback as "<tag>.<callback>".
class Recorder : public engine::Component {
public:
    // Both ticks are asked for in the constructor, so they are already set when the component is
    // first enabled.
    explicit Recorder(std::string tag = "") : tag(std::move(tag)) { EnableTicks(engine::Tick::Update | engine::Tick::LateUpdate); }
    // Copied with the component when a template is instantiated, so a copy logs under the same tag
    // as its source.
    std::string tag;

protected:
    void OnCreate() override { g_log.push_back(tag + ".create"); }
    void OnEnable() override { g_log.push_back(tag + ".enable"); }
    void OnStart() override { g_log.push_back(tag + ".start"); }
    void OnUpdate() override { g_log.push_back(tag + ".update"); }
    void OnLateUpdate() override { g_log.push_back(tag + ".late"); }
    void OnDisable() override { g_log.push_back(tag + ".disable"); }
    void OnDestroy() override { g_log.push_back(tag + ".destroy"); }
};

// Keeps a reference to an object of its own template, which must point at the copy.
class Linker : public engine::Component {
public:
    Ref<Object> target;

protected:
    // Map gives the copy for an object inside the cloned tree and hands back the same object for
    // one outside it, so both kinds of target can go through it.
    void OnCloned(const engine::CloneMap& map) override { target = map.Map(target); }
};

class WorldTest : public engine::testing::TestWorld {
protected:
    // Entries left by an earlier test would otherwise show up in this one's first comparison.
    WorldTest() { g_log.clear(); }
    // Hands over the log and leaves it empty, so the next check sees just the callbacks that came
    // after this one.
    std::vector<std::string> Take() { return std::exchange(g_log, {}); }
};

using Log = std::vector<std::string>;

TEST_F(WorldTest, InstantiateRunsCreateThenEnablePerComponentDepthFirst) {
    Object& tpl = world().CreateTemplate("car");
    tpl.AddComponent<Recorder>("a1");
    tpl.AddComponent<Recorder>("a2");
    Object& wheel = world().CreateObject("wheel", &tpl);
    wheel.AddComponent<Recorder>("b");
    Object& hidden = world().CreateObject("hidden", &tpl);
    // Switched off before it gets its component, so the copy starts inactive too and its recorder
    // is missing from the first two logs.
    hidden.SetActive(false);
    hidden.AddComponent<Recorder>("h");
    EXPECT_TRUE(Take().empty()) << "templates never go live";

    Object& car = world().Instantiate(tpl);
    EXPECT_FALSE(car.IsTemplate());
    // Each component is created and enabled before the next one is created, so a2 can rely on a1
    // being enabled already.
    EXPECT_EQ(Take(), (Log{"a1.create", "a1.enable", "a2.create", "a2.enable", "b.create", "b.enable"}));

    world().Step();
    // The first frame goes phase by phase over the whole tree: all starts, then all updates, then
    // all late updates.
    EXPECT_EQ(Take(), (Log{"a1.start", "a2.start", "b.start", "a1.update", "a2.update", "b.update", "a1.late",
                           "a2.late", "b.late"}));

    // The inactive child gets its creation step only when first activated.
    car.GetTransform().Find("hidden")->GetObject().SetActive(true);
    // There is no h.start yet, because starting waits for a frame and none has been stepped since
    // the activation.
    EXPECT_EQ(Take(), (Log{"h.create", "h.enable"}));
}

TEST_F(WorldTest, DeactivatingASubtreeDisablesAndReactivatingDoesNotCreateAgain) {
    Object& root = Make("root");
    root.AddComponent<Recorder>("r");
    Object& child = Make("child", &root);
    child.AddComponent<Recorder>("c");
    Take();
    root.SetActive(false);
    // Switching the parent off leaves the child's own flag set, which is why the child comes back
    // with the parent.
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    // Disabling goes from parent to child, unlike destruction, which finishes the children first.
    EXPECT_EQ(Take(), (Log{"r.disable", "c.disable"}));
    root.SetActive(true);
    EXPECT_EQ(Take(), (Log{"r.enable", "c.enable"}));
}

// Pools switch their instances on and off all the time.
TEST_F(WorldTest, SwitchingObjectsOnAndOffAllocatesNothingOnceWarm) {
    // A component that, when disabled, switches another object as well (a nested switch).
    struct Follower : engine::Component {
        Ref<Object> other; // made after this one, so it goes first at teardown
        void OnEnable() override {
            // AddComponent enables the component before the caller can assign other, so the
            // reference is still empty on the first call.
            if (Object* o = other.Get()) o->SetActive(true);
        }
        void OnDisable() override {
            // At teardown the other object has already gone, and Get then gives null instead of
            // throwing.
            if (Object* o = other.Get()) o->SetActive(false);
        }
    };
    Object& root = Make("root");
    Make("child", &root).AddComponent<Recorder>("c");
    Object& other = Make("other");
    other.AddComponent<Recorder>("o");
    root.AddComponent<Follower>().other = &other;
    // These rounds let the containers used by switching grow to their working size before anything
    // is counted.
    for (int i = 0; i < 2; ++i) {
        root.SetActive(false);
        root.SetActive(true);
    }
    Take();
    // Room for the 16 entries to come, so that the recorders' own push_back does not reallocate
    // and spoil the count.
    g_log.reserve(64);
    engine::testing::ScopedAllocCount allocs;
    for (int i = 0; i < 4; ++i) {
        root.SetActive(false);
        root.SetActive(true);
    }
    // Taken before the checks, so that whatever they allocate stays out of the number.
    const auto count = allocs.Count();
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(other.ActiveSelf());
    // Four rounds, each with one disable and one enable from two recorders: 4 * 2 * 2 = 16.
    EXPECT_EQ(g_log.size(), 16u);
}

TEST_F(WorldTest, DestructionWaitsForTheEndOfTheFrameAndGoesChildrenFirst) {
    Object& root = Make("root");
    root.AddComponent<Recorder>("r");
    Object& child = Make("child", &root);
    child.AddComponent<Recorder>("c");
    Ref<Object> rootRef(&root), childRef(&child);
    // Gets the starts out of the way, so that the frame under test holds only ticks and
    // destruction.
    world().Step();
    Take();

    struct Killer : engine::Component {
        Ref<Object> victim;
        Killer() { EnableTicks(engine::Tick::Update); }
        void OnUpdate() override {
            if (victim) {
                // Destroy only marks the victim here, so the reference can still be followed on
                // the next line; the object goes at the end of the frame.
                GetWorld().Destroy(*victim);
                g_log.push_back(victim->IsPendingDestroy() ? "still-there" : "gone");
            }
        }
    };
    Make("killer").AddComponent<Killer>().victim = rootRef;
    world().Step();
    const Log log = Take();
    // Update of r and c happen in the same frame, after the kill; destruction at the end.
    const Log tail(log.end() - 4, log.end());
    // Only the root was asked to go. The child goes with it, and runs both of its callbacks before
    // the root's begin.
    EXPECT_EQ(tail, (Log{"c.disable", "c.destroy", "r.disable", "r.destroy"}));
    EXPECT_NE(std::find(log.begin(), log.end(), "still-there"), log.end());
    EXPECT_FALSE(rootRef.IsAlive());
    EXPECT_FALSE(childRef.IsAlive());
    // Following a dead reference throws, while Get reports the same state as null for callers that
    // want to test it.
    EXPECT_THROW((void)rootRef->Name(), engine::DeadObjectError);
    EXPECT_EQ(rootRef.Get(), nullptr);
}

TEST_F(WorldTest, RefsStayDeadWhenTheSlotIsReused) {
    Ref<Object> old(&Make("old"));
    world().Destroy(*old);
    // Carries out the pending destruction now, without a frame, so the slot is free before the
    // next object is made.
    world().FlushDestroyed();
    Object& fresh = Make("fresh"); // may take the freed slot
    EXPECT_FALSE(old.IsAlive());
    EXPECT_TRUE(Ref<Object>(&fresh).IsAlive());
    // IsSet stays true for a reference whose object has died, which tells it apart from one that
    // was never assigned.
    EXPECT_TRUE(old.IsSet());
}

TEST_F(WorldTest, TemplateReferencesPointAtTheCopy) {
    Object& tpl = world().CreateTemplate("tpl");
    Object& inner = world().CreateObject("inner", &tpl);
    Object& outside = Make("outside");
    auto& a = tpl.AddComponent<Linker>();
    a.target = &inner;
    auto& b = inner.AddComponent<Linker>();
    b.target = &outside;

    Object& copy = world().Instantiate(tpl);
    EXPECT_EQ(copy.GetComponent<Linker>()->target.Get(), &copy.GetTransform().Find("inner")->GetObject());
    // The search begins with the object itself, so the copy's own Linker is found before the one
    // on inner.
    EXPECT_EQ(copy.GetComponentInChildren<Linker>() , copy.GetComponent<Linker>());
    EXPECT_EQ(copy.GetTransform().GetChild(0)->GetObject().GetComponent<Linker>()->target.Get(), &outside);
}

TEST_F(WorldTest, PersistentObjectsSurviveUnloadingTheirScene) {
    engine::Scene& level = world().CreateScene("Level1", "Scenes/-BUILD-/Level1", 3);
    // New objects land in the active scene, so this must come before keep and drop are made, or
    // unloading the level would not touch them.
    world().SetActiveScene(level);
    Object& keep = Make("keep");
    keep.AddComponent<Recorder>("k");
    Object& drop = Make("drop");
    drop.AddComponent<Recorder>("d");
    world().DontDestroyOnLoad(keep);
    Ref<Object> keepRef(&keep), dropRef(&drop);
    Take();
    // Unloading destroys the scene's objects before it returns; no frame is stepped before the
    // references are checked.
    world().UnloadScene(level);
    EXPECT_TRUE(keepRef.IsAlive());
    EXPECT_FALSE(dropRef.IsAlive());
    EXPECT_EQ(Take(), (Log{"d.disable", "d.destroy"}));
    EXPECT_EQ(keep.GetScene(), &world().PersistentScene());
    EXPECT_EQ(keep.GetScene()->Path(), "");
}

TEST_F(WorldTest, ComponentLookupsWalkChildrenDepthFirstAndParentsUpwards) {
    Object& root = Make("root");
    Object& a = Make("a", &root);
    Object& a1 = Make("a1", &a);
    Object& b = Make("b", &root);
    auto& inA1 = a1.AddComponent<Recorder>("a1");
    auto& inB = b.AddComponent<Recorder>("b");
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &inA1);
    a.SetActive(false);
    // An inactive object hides its whole subtree from the search, so a1 is skipped although its
    // own flag is on; passing true brings it back.
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &inB);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(true), &inA1);
    std::vector<Recorder*> all;
    root.GetComponentsInChildren(all, true);
    EXPECT_EQ(all, (std::vector<Recorder*>{&inA1, &inB}));
    // The upward search also starts at the object itself, and passes to the parent only when
    // nothing is found there.
    EXPECT_EQ(a1.GetComponentInParent<Recorder>(true), &inA1);
    auto& onRoot = root.AddComponent<Recorder>("root");
    EXPECT_EQ(b.GetComponentInParent<Recorder>(), &inB);
    EXPECT_EQ(Make("c", &b).GetComponentInParent<Recorder>(), &inB);
    EXPECT_EQ(a.GetComponentInParent<Recorder>(true), &onRoot);

    EXPECT_EQ(b.SiblingIndex(), 1);
    // Moving b to the front shifts a from 0 to 1; siblings keep consecutive indices.
    b.GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(b.SiblingIndex(), 0);
    EXPECT_EQ(a.SiblingIndex(), 1);
}

TEST_F(WorldTest, DisablingAComponentStopsItsTicksAndStartWaitsForEnable) {
    Object& o = Make("o");
    auto& r = o.AddComponent<Recorder>("r");
    r.SetEnabled(false);
    // AddComponent has already created and enabled the component by the time it returns, so
    // SetEnabled(false) adds a disable and does not prevent the enable.
    EXPECT_EQ(Take(), (Log{"r.create", "r.enable", "r.disable"}));
    StepFrames(2);
    EXPECT_TRUE(Take().empty());
    r.SetEnabled(true);
    world().Step();
    // The start that was held back comes in the first enabled frame, ahead of that frame's update,
    // and there is no second create.
    EXPECT_EQ(Take(), (Log{"r.enable", "r.start", "r.update", "r.late"}));
}

TEST_F(WorldTest, FramePhasesRunInOrderWithHooksAtTheirPlaces) {
    using engine::HookPlace;
    using engine::Phase;
    // The hooks hold a reference to this local while the world lives on in the fixture, so they
    // must be removed before the test returns.
    Log order;
    std::vector<engine::HookId> ids;
    using engine::WorldEntry;
    auto add = [&](Phase p, const char* name, HookPlace place = HookPlace::End, engine::HookId rel = {}) {
        ids.push_back(world().AddHook(p, name, [&order, name] { order.push_back(name); }, place, rel));
    };
    add(Phase::PostLateUpdate, "postlate");
    add(Phase::Update, "pre", HookPlace::Start);
    add(Phase::Update, "afterUpdate", HookPlace::After, world().Entry(WorldEntry::ComponentUpdate));
    add(Phase::PreLateUpdate, "beforeLate", HookPlace::Before, world().Entry(WorldEntry::LateUpdate));
    add(Phase::Initialization, "init");
    add(Phase::EarlyUpdate, "early");
    add(Phase::EndOfFrame, "end");
    add(Phase::FixedUpdate, "fixed");
    world().Step(); // 1/60 s: no fixed step yet
    EXPECT_EQ(order, (Log{"init", "early", "pre", "afterUpdate", "beforeLate", "postlate", "end"}));
    order.clear();
    world().Step(); // 2/60 s > 0.02: one fixed step, before Update
    EXPECT_EQ(order, (Log{"init", "early", "fixed", "pre", "afterUpdate", "beforeLate", "postlate", "end"}));
    // AddHook throws before push_back is reached, so ids still lists only hooks that exist.
    EXPECT_THROW(add(Phase::Update, "x", HookPlace::Before, world().Entry(WorldEntry::LateUpdate)),
                 std::invalid_argument)
        << "beside an entry of another phase";
    for (auto id : ids) world().RemoveHook(id); // the end-of-frame hook would also run at teardown
}

TEST_F(WorldTest, FixedStepsFollowScaledTime) {
    int steps = 0;
    world().AddHook(engine::Phase::FixedUpdate, "count", [&] { ++steps; });
    StepSeconds(1.0);
    // One second holds 1.0 / 0.02 = 50 fixed steps; the tolerance of one allows for rounding at
    // the last boundary.
    EXPECT_NEAR(steps, 50, 1);
    world().GetTime().SetTimeScale(0);
    steps = 0;
    StepSeconds(1.0);
    EXPECT_EQ(steps, 0);
}

TEST_F(WorldTest, ACallbackThatThrowsIsLoggedAndOthersStillRun) {
    struct Thrower : engine::Component {
        Thrower() { EnableTicks(engine::Tick::Update); }
        void OnUpdate() override { throw std::runtime_error("boom"); }
    };
    Make("t").AddComponent<Thrower>();
    // Made after the thrower, so its update shows that the pass went on past the exception.
    Make("r").AddComponent<Recorder>("r");
    engine::testing::LogCapture log;
    world().Step();
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "r.update"), g_log.end());
}

TEST_F(WorldTest, TimeFollowsTheVirtualClockAndTheScale) {
    auto& time = world().GetTime();
    StepFrames(60);
    EXPECT_EQ(time.FrameCount(), 60u);
    EXPECT_NEAR(time.RealtimeSinceStartup(), 1.0, 1e-9);
    EXPECT_NEAR(time.ScaledTime(), 1.0, 1e-5);
    time.SetTimeScale(0.5f);
    StepFrames(60);
    // The second sixty frames last one real second but count half: 1.0 + 1.0 * 0.5 = 1.5, while
    // unscaled time reaches 2.0.
    EXPECT_NEAR(time.ScaledTime(), 1.5, 1e-5);
    EXPECT_NEAR(time.UnscaledTime(), 2.0, 1e-9);
    EXPECT_FLOAT_EQ(time.UnscaledDeltaTime(), 1.0f / 60.0f);
    clock().Advance(5.0); // a stall: the scaled step is capped
    world().Step();
    // The cap is applied before the scale. The other way round, 5 s would become 2.5 s and then be
    // cut to the full maximum.
    EXPECT_FLOAT_EQ(time.DeltaTime(), time.MaximumDeltaTime() * 0.5f);
}

// An object activated from another one's OnEnable (a nested activation) is enabled before the
// outer one goes on. Once both have started, switching them allocates nothing.
TEST_F(WorldTest, NestedActivationsWorkAndWarmObjectsSwitchWithoutAllocating) {
    struct Counter : engine::Component {
        // Passed through the constructor because AddComponent may call OnEnable, which writes
        // through it, before returning.
        int* enables;
        explicit Counter(int* e = nullptr) : enables(e) { EnableTicks(engine::Tick::Update); }
        void OnEnable() override { ++*enables; }
    };
    struct Opener : engine::Component {
        Ref<Object> other;
        int* innerEnables = nullptr;
        int seen = -1;
        void OnEnable() override {
            other->SetActive(true);
            // Read straight after the nested switch, so it records whether the inner tree was
            // enabled by then or only queued.
            seen = *innerEnables;
        }
        void OnDisable() override { other->SetActive(false); }
    };
    int outerEnables = 0, innerEnables = 0;
    Object& outer = Make("outer");
    Make("outerChild", &outer).AddComponent<Counter>(&outerEnables);
    Object& inner = Make("inner");
    Make("innerChild", &inner).AddComponent<Counter>(&innerEnables);
    outer.SetActive(false);
    inner.SetActive(false);
    // Added while outer is off, so OnEnable does not run until other and innerEnables are set; it
    // uses both without a check.
    Opener& opener = outer.AddComponent<Opener>();
    opener.other = &inner;
    opener.innerEnables = &innerEnables;
    outer.SetActive(true);
    EXPECT_EQ(opener.seen, 2) << "the inner tree was enabled from inside the outer activation";
    EXPECT_EQ(outerEnables, 2);
    world().Step(); // started: warm
    outer.SetActive(false);

    engine::testing::ScopedAllocCount count;
    for (int i = 0; i < 10; ++i) {
        outer.SetActive(true);
        outer.SetActive(false);
    }
    EXPECT_EQ(count.Count(), 0u);
    // One enable when the component was added, one from the first nested activation and ten from
    // the loop make 12.
    EXPECT_EQ(innerEnables, 12);
    EXPECT_FALSE(inner.ActiveSelf());

    // Switched on and off within each frame, a component never starts and is queued for its
    // start again every time: the queue keeps its room too.
    int briefEnables = 0;
    Object& brief = Make("brief");
    brief.AddComponent<Counter>(&briefEnables);
    // The object is off during the step and on only between frames, so its start is queued each
    // round but never reached.
    auto blink = [&] {
        brief.SetActive(false);
        world().Step();
        brief.SetActive(true);
    };
    for (int i = 0; i < 3; ++i)
        blink();
    engine::testing::ScopedAllocCount frames;
    for (int i = 0; i < 10; ++i)
        blink();
    EXPECT_EQ(frames.Count(), 0u);
    // One enable when added, three from the warm-up and ten from the counted rounds make 14.
    EXPECT_EQ(briefEnables, 14);
}

} // namespace

namespace {

// A view that holds on to a value of a service made before it, and touches it when it goes away.
struct ServiceValue : engine::Component {
    std::vector<int> listeners{1};
};
struct ValueView : engine::Component {
    engine::Ref<ServiceValue> service;
    // The reference tests false once the service's component is dead, so the entry tells which of
    // the two went first.
    void OnDestroy() override { g_log.push_back(service ? "view.unbound" : "view.dangling"); }
};

TEST(WorldTeardown, GoesNewestFirstSoLaterObjectsOutliveNothingTheyLeanOn) {
    engine::testing::ResetGlobals();
    g_log.clear();
    {
        // Lives in an inner block, so its teardown has finished before the log is compared.
        engine::World world(std::make_unique<engine::VirtualClock>(1.0 / 60));
        Object& service = world.CreateObject("service");
        auto& value = service.AddComponent<ServiceValue>();
        service.AddComponent<Recorder>("service");
        world.DontDestroyOnLoad(service);
        Object& view = world.CreateObject("view");
        view.AddComponent<ValueView>().service = &value;
        world.DontDestroyOnLoad(view);
        world.CreateObject("level").AddComponent<Recorder>("level");
        world.Step();
        // Drops what creation and the frame logged, leaving only the teardown for the comparison.
        g_log.clear();
    }
    // The reverse of the creation order service, view, level. The view goes while the service is
    // still alive, so it logs view.unbound.
    EXPECT_EQ(g_log, (Log{"level.disable", "level.destroy", "view.unbound", "service.disable", "service.destroy"}));
    engine::testing::ResetGlobals();
}

} // namespace
