/*
 * Pins down who owns a subscription, using a small event source. A Subscription handed to the
 * source removes its callback when it is reset, destroyed or assigned over by a move, and the
 * source's anchor empties the subscriptions still attached when the source goes first. The tests
 * count calls and look at the callback list directly to see which side let go.
 */
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Delegate.h"
#include "engine/core/Subscription.h"

namespace {

using engine::Action;
using engine::Subscription;

// The least a source needs, subscribing the way the game's sources do.
class Source {
public:
    std::vector<Action> callbacks;

    void Subscribe(Action cb, Subscription& into) {
        // Has to come before the push: when the same callback is subscribed again, resetting
        // afterwards would erase the new entry along with the old one.
        into.Reset();
        callbacks.push_back(cb);
        into.Attach<&Source::Remove>(*this, _anchor, cb);
    }
    void Raise() const {
        for (const Action& cb : callbacks)
            cb();
    }

private:
    // Erases every entry equal to the callback, not just one.
    void Remove(const Action& cb) { std::erase(callbacks, cb); }
    // Declared after the list, so it is destroyed first, while the callbacks still exist.
    engine::SubscriptionAnchor _anchor;
};

struct Counter {
    int calls = 0;
    void On() { ++calls; }
    // Binds this, so a Counter must stay in place while it is subscribed.
    Action Callback() { return Action::Bind<&Counter::On>(this); }
};

TEST(Subscription, UnsubscribesWhenDestroyedOrReset) {
    Source source;
    Counter counter;
    {
        Subscription s;
        source.Subscribe(counter.Callback(), s);
        EXPECT_TRUE(s.Connected());
        source.Raise();
    }
    EXPECT_TRUE(source.callbacks.empty());
    source.Raise();
    EXPECT_EQ(counter.calls, 1);

    Subscription s;
    source.Subscribe(counter.Callback(), s);
    s.Reset();
    EXPECT_FALSE(s.Connected());
    EXPECT_TRUE(source.callbacks.empty());
    s.Reset(); // idempotent
}

TEST(Subscription, SubscribingAgainThroughOneDropsTheOldSubscription) {
    Source source;
    Counter a, b;
    Subscription s;
    source.Subscribe(a.Callback(), s);
    source.Subscribe(b.Callback(), s);
    source.Raise();
    EXPECT_EQ(a.calls, 0);
    EXPECT_EQ(b.calls, 1);
    source.Subscribe(b.Callback(), s); // the same callback again: still subscribed, once
    EXPECT_EQ(source.callbacks.size(), 1u);
}

TEST(Subscription, MovingHandsItOverAndAssigningOverDropsTheOldOne) {
    Source source;
    Counter a, b;
    Subscription first;
    source.Subscribe(a.Callback(), first);
    Subscription moved = std::move(first);
    EXPECT_FALSE(first.Connected()); // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_TRUE(moved.Connected());
    first.Reset();
    EXPECT_EQ(source.callbacks.size(), 1u) << "the moved-from one owns nothing";

    Subscription other;
    source.Subscribe(b.Callback(), other);
    // Ends a's subscription and takes over b's, leaving other empty.
    moved = std::move(other);
    source.Raise();
    EXPECT_EQ(a.calls, 0) << "assigning over a subscription unsubscribes it";
    EXPECT_EQ(b.calls, 1);

    Subscription& alias = moved;
    moved = std::move(alias); // self-move keeps it
    EXPECT_TRUE(moved.Connected());
}

TEST(Subscription, ACopyIsEmptyAndCopyingOverKeepsTheOwnSubscription) {
    Source source;
    Counter a, b;
    Subscription original;
    source.Subscribe(a.Callback(), original);
    Subscription copy(original);
    EXPECT_FALSE(copy.Connected());
    Subscription other;
    source.Subscribe(b.Callback(), other);
    // Copy assignment neither shares the original's subscription nor ends the one other already
    // holds, so both callbacks remain.
    other = original;
    EXPECT_TRUE(other.Connected());
    EXPECT_EQ(source.callbacks.size(), 2u);
}

TEST(Subscription, ASourceThatGoesFirstLeavesItEmpty) {
    Counter counter;
    Subscription s;
    {
        auto source = std::make_unique<Source>();
        source->Subscribe(counter.Callback(), s);
    }
    EXPECT_FALSE(s.Connected());
    s.Reset(); // reaches for nothing (ASan would see it)
    Subscription moved = std::move(s);
    EXPECT_FALSE(moved.Connected());
}

// Many subscriptions on one source, dropped in an order unlike the one they were made in: each
// drop removes its own callback and the rest stay linked.
TEST(Subscription, ManyOnOneSourceDropInAnyOrder) {
    Source source;
    std::vector<Counter> counters(6);
    std::vector<Subscription> subs(counters.size());
    for (size_t i = 0; i < counters.size(); ++i)
        source.Subscribe(counters[i].Callback(), subs[i]);
    // A vector copies its elements here if their move constructor may throw, and a copied
    // Subscription is empty, so this also depends on a noexcept move.
    subs.reserve(64); // moves every one of them
    for (size_t i : {3u, 0u, 5u})
        subs[i].Reset();
    source.Raise();
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ(counters[i].calls, (i == 0 || i == 3 || i == 5) ? 0 : 1) << i;
    // Counters 0, 3 and 5 were already dropped, so after this only 2 and 4 are left on the source.
    subs.erase(subs.begin() + 1); // drops counter 1, moves the rest down
    EXPECT_EQ(source.callbacks.size(), 2u);
    {
        Source doomed;
        // Subscribing elsewhere resets each one first, which is what empties the old source. The
        // doomed source then goes away with all five attached.
        for (Subscription& s : subs)
            doomed.Subscribe(counters[0].Callback(), s);
        EXPECT_TRUE(source.callbacks.empty());
    }
    for (const Subscription& s : subs)
        EXPECT_FALSE(s.Connected());
}

} // namespace
