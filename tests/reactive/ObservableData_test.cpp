/*
 * Checks the observable value that models expose to their views: when setting it raises an event,
 * whom the event reaches and in what order, and what happens when a subscriber changes, throws or
 * destroys things in the middle. The typed tests repeat these rules for each kind of value, using
 * two different samples, a and b. Watchers record the values they receive and can run an action
 * from inside the callback. Later tests cover subscription objects, equality, null, JSON and
 * allocations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Ref.h"
#include "reactive/ObservableData.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/ObservableWatcher.h"

namespace {

using game::ObservableData;
using game::testing::ValueWatcher;

// Stands in for an engine asset a model might expose (a sprite, a mesh).
struct FakeSprite : engine::Handled {};
using SpriteRef = engine::Ref<FakeSprite>;

// The sprites are static, so they live to the end of the program and the same index always gives a
// reference to the same object. Only 0 and 1 are valid.
SpriteRef LiveSprite(int which) {
    static FakeSprite sprites[2];
    return &sprites[which];
}
// The return value is built from the pointer first and the unique_ptr frees the sprite afterwards,
// so the caller gets a reference whose object is already destroyed.
SpriteRef DeadSprite() {
    auto sprite = std::make_unique<FakeSprite>();
    return sprite.get();
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Two different values of each kind the game observes.
template <class T>
struct Samples;
// In each pair A and B must compare unequal, because the tests expect setting b over a to raise an
// event.
template <>
struct Samples<bool> {
    static bool A() { return false; }
    static bool B() { return true; }
};
template <>
struct Samples<int> {
    static int A() { return 3; }
    static int B() { return -8; }
};
template <>
struct Samples<float> {
    static float A() { return 1.5f; }
    static float B() { return -0.25f; }
};
// B has to live on the heap, so the tests also run on text whose copies can't share a short inline
// buffer.
template <>
struct Samples<std::string> {
    static std::string A() { return "gear"; }
    static std::string B() { return "a text longer than any short-string buffer"; }
};
template <>
struct Samples<glm::vec4> {
    static glm::vec4 A() { return {1, 0, 0, 1}; }
    static glm::vec4 B() { return {0, 0.5f, 1, 0.25f}; }
};
// Two separate live objects, as destroyed or empty references would compare equal to each other.
template <>
struct Samples<SpriteRef> {
    static SpriteRef A() { return LiveSprite(0); }
    static SpriteRef B() { return LiveSprite(1); }
};

// Gives the typed tests readable names such as "Int" in place of an index. Only one branch applies
// to each type, and a kind added without a branch shows up as "Other".
struct KindNames {
    template <class T>
    static std::string GetName(int) {
        if constexpr (std::is_same_v<T, bool>) return "Bool";
        if constexpr (std::is_same_v<T, int>) return "Int";
        if constexpr (std::is_same_v<T, float>) return "Float";
        if constexpr (std::is_same_v<T, std::string>) return "Text";
        if constexpr (std::is_same_v<T, glm::vec4>) return "Colour";
        if constexpr (std::is_same_v<T, SpriteRef>) return "Ref";
        return "Other";
    }
};

// The fixture depends on T, so tests have to reach its members through `this->` and its types
// through TestFixture.
template <class T>
class ObservableDataTest : public ::testing::Test {
protected:
    using Values = std::vector<T>;
    const T a = Samples<T>::A();
    const T b = Samples<T>::B();
    std::vector<int> order; // ids of the watchers, in call order
};

using ValueKinds = ::testing::Types<bool, int, float, std::string, glm::vec4, SpriteRef>;
TYPED_TEST_SUITE(ObservableDataTest, ValueKinds, KindNames);

TYPED_TEST(ObservableDataTest, SubscribingCallsAtOnceWithTheCurrentValue) {
    ObservableData<TypeParam> obs(this->b);
    ValueWatcher<TypeParam> watcher;
    obs.Subscribe(watcher.Callback());
    EXPECT_EQ(watcher.Values(), typename TestFixture::Values{this->b});
}

// Setting a over a raises nothing, and of the two b's only the first raises. Touch then sends the
// stored b again, while Invoke sends a without storing it, so the watcher sees b, b, a and the
// value is still b.
TYPED_TEST(ObservableDataTest, SameValueRaisesNothingWhileTouchAndInvokeRaiseAnyway) {
    ObservableData<TypeParam> obs(this->a);
    ValueWatcher<TypeParam> watcher;
    obs.Subscribe(watcher.Callback());
    watcher.Clear();

    obs.SetValue(this->a);
    EXPECT_EQ(watcher.Count(), 0u);

    obs.SetValue(this->b);
    obs.SetValue(this->b);
    EXPECT_EQ(watcher.Values(), typename TestFixture::Values{this->b});

    obs.Touch();
    obs.Invoke(this->a); // delivered, not stored
    EXPECT_EQ(watcher.Values(), (typename TestFixture::Values{this->b, this->b, this->a}));
    EXPECT_EQ(obs.Value(), this->b);
}

// Subscribing the same callback again delivers the current value once more but adds no second
// entry. The first watcher moves behind the second, so the next event runs 2, then 1.
TYPED_TEST(ObservableDataTest, ResubscribingKeepsOneSubscriptionAndMovesItToTheEnd) {
    ObservableData<TypeParam> obs(this->a);
    ValueWatcher<TypeParam> first(&this->order, 1), second(&this->order, 2);
    obs.Subscribe(first.Callback());
    obs.Subscribe(second.Callback());
    obs.Subscribe(first.Callback());
    EXPECT_EQ(first.Values(), (typename TestFixture::Values{this->a, this->a})); // once per subscription
    EXPECT_EQ(obs.SubscriberCount(), 2u);

    this->order.clear();
    first.Clear();
    obs.SetValue(this->b);
    EXPECT_EQ(this->order, (std::vector<int>{2, 1}));
    EXPECT_EQ(first.Values(), typename TestFixture::Values{this->b});
}

TYPED_TEST(ObservableDataTest, UnsubscribedCallbackIsNoLongerCalled) {
    ObservableData<TypeParam> obs(this->a);
    ValueWatcher<TypeParam> gone, kept, never;
    obs.Subscribe(gone.Callback());
    obs.Subscribe(kept.Callback());
    obs.Unsubscribe(gone.Callback());
    obs.Unsubscribe(gone.Callback());  // already gone: ignored
    obs.Unsubscribe(never.Callback()); // never subscribed: ignored
    // Both watchers got the current value on subscribing; clearing them leaves only what the
    // change below delivers.
    gone.Clear();
    kept.Clear();

    obs.SetValue(this->b);
    EXPECT_EQ(gone.Count(), 0u);
    EXPECT_EQ(kept.Values(), typename TestFixture::Values{this->b});
    EXPECT_EQ(never.Count(), 0u);
}

// An event works on the subscribers it had when it began. Someone removed during it is still
// called, and someone added during it waits for the next one, apart from the immediate call that
// subscribing makes.
TYPED_TEST(ObservableDataTest, SubscriberSetIsFixedWhenTheEventStarts) {
    ObservableData<TypeParam> obs(this->a);
    ValueWatcher<TypeParam> changer(&this->order, 1), dropped(&this->order, 2), late(&this->order, 3);
    obs.Subscribe(changer.Callback());
    obs.Subscribe(dropped.Callback());
    bool done = false;
    // Set only after subscribing, so the subscription call itself doesn't run the action.
    changer.action = [&](const TypeParam&) {
        if (std::exchange(done, true)) return;
        obs.Unsubscribe(dropped.Callback());
        obs.Subscribe(late.Callback());
    };
    this->order.clear();

    obs.SetValue(this->b);
    // `late` only gets its subscription call; `dropped` is still called by this event.
    EXPECT_EQ(this->order, (std::vector<int>{1, 3, 2}));
    // The new value was stored before the event began, so the subscription call already delivers
    // b, and the running event doesn't deliver it a second time.
    EXPECT_EQ(late.Values(), typename TestFixture::Values{this->b});

    this->order.clear();
    obs.SetValue(this->a);
    EXPECT_EQ(this->order, (std::vector<int>{1, 3}));
}

// A change made inside a callback runs its whole event at once. Setting b calls 1 and 2; 2 sets a,
// which calls 1, 2 and 3; then the outer event goes on and gives b to 3. The last argument a
// subscriber gets can therefore be older than the stored value.
TYPED_TEST(ObservableDataTest, NestedChangeIsDeliveredBeforeTheOuterEventGoesOn) {
    ObservableData<TypeParam> obs(this->a);
    ValueWatcher<TypeParam> w1(&this->order, 1), w2(&this->order, 2), w3(&this->order, 3);
    obs.Subscribe(w1.Callback());
    obs.Subscribe(w2.Callback());
    obs.Subscribe(w3.Callback());
    w2.action = [&](const TypeParam& v) {
        // Reacts to b only, so the nested event with a doesn't set the value again.
        if (v == this->b) obs.SetValue(this->a);
    };
    this->order.clear();
    w1.Clear();
    w3.Clear();

    obs.SetValue(this->b);
    EXPECT_EQ(this->order, (std::vector<int>{1, 2, 1, 2, 3, 3}));
    EXPECT_EQ(w1.Values(), (typename TestFixture::Values{this->b, this->a}));
    EXPECT_EQ(w3.Values(), (typename TestFixture::Values{this->a, this->b})); // outer value last
    EXPECT_EQ(obs.Value(), this->a);
}

// The exception passes out through SetValue. The value has already been stored and isn't rolled
// back, earlier subscribers have been told, and later ones miss this event.
TYPED_TEST(ObservableDataTest, ThrowingSubscriberStopsTheEventAndTheValueStays) {
    ObservableData<TypeParam> obs(this->a);
    ValueWatcher<TypeParam> before, thrower, after;
    obs.Subscribe(before.Callback());
    obs.Subscribe(thrower.Callback());
    obs.Subscribe(after.Callback());
    // The watcher goes on throwing until this is cleared, so the second change can show that the
    // failed event left the observable usable.
    bool armed = true;
    thrower.action = [&](const TypeParam&) {
        if (armed) throw std::runtime_error("subscriber failed");
    };
    before.Clear();
    after.Clear();

    EXPECT_THROW(obs.SetValue(this->b), std::runtime_error);
    EXPECT_EQ(obs.Value(), this->b);
    EXPECT_EQ(before.Values(), typename TestFixture::Values{this->b});
    EXPECT_EQ(after.Count(), 0u);

    armed = false; // the next change reaches everyone again
    obs.SetValue(this->a);
    EXPECT_EQ(after.Values(), typename TestFixture::Values{this->a});
}

// The running event must not depend on the observable still being there: after the first
// subscriber deletes it, the second still has to get b. The subscriber list and the value being
// delivered therefore have to survive the object until the event ends.
TYPED_TEST(ObservableDataTest, SubscriberMayDestroyTheObservableDuringItsEvent) {
    auto obs = std::make_unique<ObservableData<TypeParam>>(this->a);
    ValueWatcher<TypeParam> destroyer, next;
    obs->Subscribe(destroyer.Callback());
    obs->Subscribe(next.Callback());
    destroyer.action = [&](const TypeParam&) { obs.reset(); };
    next.Clear();

    obs->SetValue(this->b);
    EXPECT_EQ(obs, nullptr);
    EXPECT_EQ(next.Values(), typename TestFixture::Values{this->b});
}

// The subscription as an object: it owns the subscription from before the first call, and
// unsubscribes when it goes, unless the observable went first.
TEST(ObservableSubscription, CallsAtOnceAndUnsubscribesWhenItGoes) {
    ObservableData<int> obs(3);
    ValueWatcher<int> watcher;
    {
        // Its scope ends before 5 is set, so the watcher gets 3 on subscribing and 4 from the
        // change, but not 5.
        engine::Subscription s;
        obs.Subscribe(watcher.Callback(), s);
        EXPECT_EQ(watcher.Values(), std::vector<int>{3});
        obs.SetValue(4);
    }
    obs.SetValue(5);
    EXPECT_EQ(watcher.Values(), (std::vector<int>{3, 4}));
    EXPECT_EQ(obs.SubscriberCount(), 0u);
}

// The subscription is handed over before the first call, so an exception from that call doesn't
// lose it. The caller can go on receiving values or end it through `s`.
TEST(ObservableSubscription, AThrowingFirstCallLeavesTheCallbackSubscribedAndOwned) {
    ObservableData<int> obs(3);
    ValueWatcher<int> watcher;
    watcher.action = [](const int&) { throw std::runtime_error("view failed"); };
    engine::Subscription s;
    EXPECT_THROW(obs.Subscribe(watcher.Callback(), s), std::runtime_error);
    EXPECT_TRUE(s.Connected());
    EXPECT_THROW(obs.SetValue(4), std::runtime_error) << "every later value still arrives";
    // Unsubscribes right away rather than at the end of the scope, so the count can be checked.
    s.Reset();
    EXPECT_EQ(obs.SubscriberCount(), 0u);
}

// The subscriptions here outlive their observables, so each has to notice that its observable is
// gone and not try to unsubscribe from it later.
TEST(ObservableSubscription, AnObservableThatGoesFirstLeavesItEmpty) {
    ValueWatcher<int> watcher;
    engine::Subscription kept, duringFirstCall;
    {
        auto obs = std::make_unique<ObservableData<int>>(1);
        obs->Subscribe(watcher.Callback(), kept);
    }
    EXPECT_FALSE(kept.Connected());

    // Destroyed by the subscriber's own first call.
    auto obs = std::make_unique<ObservableData<int>>(1);
    ValueWatcher<int> destroyer;
    destroyer.action = [&](const int&) { obs.reset(); };
    // The observable is deleted inside this very call, so Subscribe must not touch it after the
    // callback returns, and the subscription must end up empty.
    obs->Subscribe(destroyer.Callback(), duringFirstCall);
    EXPECT_EQ(obs, nullptr);
    EXPECT_FALSE(duringFirstCall.Connected());
}

// The equality the setter uses: a row raises an event exactly when its values differ.
template <class T>
int EventsOnSet(T from, T to) {
    ObservableData<T> obs(from);
    ValueWatcher<T> watcher;
    obs.Subscribe(watcher.Callback());
    // Drops the call made on subscribing, so the result is 1 if the set raised an event and 0 if
    // it didn't.
    watcher.Clear();
    obs.SetValue(to);
    return static_cast<int>(watcher.Count());
}

// The function hides the type of the value, which lets rows for numbers, colours, texts and
// references share one table.
struct EqualityCase {
    const char* name;
    std::function<int()> eventsOnSet;
    int expected;
};

// Test names carry the rows; print only the name.
void PrintTo(const EqualityCase& c, std::ostream* os) {
    *os << c.name;
}

class ObservableEquality : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(ObservableEquality, SetRaisesOnlyWhenValuesDiffer) {
    EXPECT_EQ(GetParam().eventsOnSet(), GetParam().expected);
}

// Equality differs from plain == in one way: a NaN equals any other NaN, or setting NaN repeatedly
// would raise an event each time. Zero and negative zero are equal, and there is no tolerance, so
// the next representable float after 1 is a change. Colours follow this for each component, and a
// destroyed reference equals an empty one.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ObservableEquality,
    ::testing::Values(
        EqualityCase{"BoolSame", [] { return EventsOnSet(true, true); }, 0},
        EqualityCase{"IntSame", [] { return EventsOnSet(7, 7); }, 0},
        EqualityCase{"IntNegated", [] { return EventsOnSet(7, -7); }, 1},
        EqualityCase{"FloatNaNToNaN", [] { return EventsOnSet(kNaN, kNaN); }, 0},
        EqualityCase{"FloatNaNToOtherNaNPayload", [] { return EventsOnSet(kNaN, std::nanf("7")); }, 0},
        EqualityCase{"FloatZeroToNegativeZero", [] { return EventsOnSet(0.0f, -0.0f); }, 0},
        EqualityCase{"FloatNextRepresentable", [] { return EventsOnSet(1.0f, std::nextafter(1.0f, 2.0f)); },
                     1},
        EqualityCase{"FloatNaNToNumber", [] { return EventsOnSet(kNaN, 0.0f); }, 1},
        EqualityCase{"FloatNumberToNaN", [] { return EventsOnSet(0.0f, kNaN); }, 1},
        EqualityCase{"ColourWithNaNComponent",
                     [] { return EventsOnSet(glm::vec4(kNaN, 0, 0, 1), glm::vec4(kNaN, 0, 0, 1)); }, 0},
        EqualityCase{"ColourNegativeZero",
                     [] { return EventsOnSet(glm::vec4(0, 0, 0, 1), glm::vec4(-0.0f, 0, 0, 1)); }, 0},
        EqualityCase{"ColourAlphaOnly",
                     [] { return EventsOnSet(glm::vec4(1, 1, 1, 1), glm::vec4(1, 1, 1, 0.5f)); }, 1},
        EqualityCase{"TextSame", [] { return EventsOnSet<std::string>("Level", "Level"); }, 0},
        EqualityCase{"TextCaseDiffers", [] { return EventsOnSet<std::string>("Level", "level"); }, 1},
        EqualityCase{"TextBothEmpty", [] { return EventsOnSet<std::string>("", ""); }, 0},
        EqualityCase{"RefSameObject", [] { return EventsOnSet(LiveSprite(0), LiveSprite(0)); }, 0},
        EqualityCase{"RefOtherObject", [] { return EventsOnSet(LiveSprite(0), LiveSprite(1)); }, 1},
        EqualityCase{"RefBothEmpty", [] { return EventsOnSet(SpriteRef{}, SpriteRef{}); }, 0},
        EqualityCase{"RefDestroyedToEmpty", [] { return EventsOnSet(DeadSprite(), SpriteRef{}); }, 0},
        EqualityCase{"RefEmptyToLive", [] { return EventsOnSet(SpriteRef{}, LiveSprite(0)); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Zero, false, NaN and empty text are ordinary values and not null. Only references can be null,
// and one whose object was destroyed counts as null just like an empty one.
TEST(ObservableNull, OnlyEmptyReferencesAreNull) {
    struct Case {
        const char* name;
        bool notNull;
        bool isNull;
        bool expectedNotNull;
    };
    // The observables in the rows are temporaries, so both answers are read here and only the
    // results are kept.
    auto row = [](const char* name, const auto& obs, bool expected) {
        return Case{name, obs.NotNull(), obs.IsNull(), expected};
    };
    const Case cases[] = {
        row("false", ObservableData<bool>(false), true),
        row("zero", ObservableData<int>(0), true),
        row("NaN", ObservableData<float>(kNaN), true),
        row("empty text", ObservableData<std::string>(""), true),
        row("zero colour", ObservableData<glm::vec4>(glm::vec4(0)), true),
        row("live ref", ObservableData<SpriteRef>(LiveSprite(0)), true),
        row("empty ref", ObservableData<SpriteRef>(), false),
        row("destroyed ref", ObservableData<SpriteRef>(DeadSprite()), false),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.notNull, c.expectedNotNull);
        EXPECT_EQ(c.isNull, !c.expectedNotNull);
    }
}

// Both values go through real JSON text by way of dump and parse, not just through a json object
// in memory.
TEST(ObservableJson, ReadsBackWhatItWrites) {
    // JSON has no NaN, so this component shows whether the written form can bring one back.
    ObservableData<glm::vec4> colour(glm::vec4(0.5f, kNaN, 1, 0));
    ObservableData<glm::vec4> copy;
    copy.FromJson(nlohmann::json::parse(colour.ToJson().dump()));
    // The observable's own equality is needed here, as plain == would find the NaN components
    // different even after a perfect round trip.
    EXPECT_TRUE(game::ObservableTraits<glm::vec4>::Equal(copy.Value(), colour.Value()));

    ObservableData<std::string> text("quoted \"gear\"");
    // Shows that loading from JSON is a change like any other and reaches the subscribers.
    ValueWatcher<std::string> watcher;
    ObservableData<std::string> textCopy;
    textCopy.Subscribe(watcher.Callback());
    watcher.Clear();
    textCopy.FromJson(nlohmann::json::parse(text.ToJson().dump()));
    EXPECT_EQ(watcher.Values(), std::vector<std::string>{"quoted \"gear\""});
}

// Raising must not allocate: observables fire every frame in play.
template <class T>
class ObservableRaiseAllocations : public ObservableDataTest<T> {};
using PlainKinds = ::testing::Types<bool, int, float, glm::vec4, SpriteRef>;
// Text isn't among these kinds: copying its long sample allocates by itself, whatever the
// observable does.
TYPED_TEST_SUITE(ObservableRaiseAllocations, PlainKinds, KindNames);

// Expects the first watcher to see b and the nested a from the first set, a again from Touch, b
// from Invoke, and b from the last set, since the stored value was still a.
TYPED_TEST(ObservableRaiseAllocations, SetTouchInvokeAndNestedChangesAllocateNothing) {
    using engine::testing::ScopedAllocCount;
    ObservableData<TypeParam> obs(this->a);
    ValueWatcher<TypeParam> w1, w2, w3;
    {
        // Guards against a counter that counts nothing, which would let the zero below pass
        // without proof.
        ScopedAllocCount subscribing; // the counter does see the list being built
        obs.Subscribe(w1.Callback());
        obs.Subscribe(w2.Callback());
        obs.Subscribe(w3.Callback());
        EXPECT_GT(subscribing.Count(), 0u);
    }
    bool nested = false;
    w2.action = [&](const TypeParam& v) {
        // The flag is set at the first b, so the nested change happens once. Without it the last
        // set would be followed by another a.
        if (v == this->b && !std::exchange(nested, true)) obs.SetValue(this->a);
    };
    w1.Clear();

    ScopedAllocCount allocs;
    obs.SetValue(this->b); // raises b, then a nested a
    obs.Touch();
    obs.Invoke(this->b);
    obs.SetValue(this->b);
    // Read before the expectations, so that anything they allocate isn't counted.
    const auto count = allocs.Count();

    EXPECT_EQ(count, 0u);
    EXPECT_EQ(w1.Values(), (typename TestFixture::Values{this->b, this->a, this->a, this->b, this->b}));
}

} // namespace
