/*
 * Checks a channel that carries no value: subscribing calls nobody, and Invoke calls each
 * subscriber once in order. The watchers write their numbers into one shared list, which shows
 * both who was called and when.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "reactive/ObservableChannel.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/ObservableWatcher.h"

namespace {

using game::ObservableChannel;
using game::testing::SignalWatcher;

// The watchers keep a pointer to `order`, so it is declared before them and outlives them.
class ObservableChannelTest : public ::testing::Test {
protected:
    ObservableChannel channel;
    std::vector<int> order;
    SignalWatcher w1{&order, 1}, w2{&order, 2}, w3{&order, 3};
};

TEST_F(ObservableChannelTest, SubscribingCallsNothingAndInvokeCallsEachOnceInOrder) {
    channel.Invoke(); // nobody listening: nothing happens
    channel.Subscribe(w1.Callback());
    channel.Subscribe(w2.Callback());
    channel.Subscribe(w1.Callback()); // moves to the end, still once
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(channel.SubscriberCount(), 2u);

    channel.Invoke();
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST_F(ObservableChannelTest, UnsubscribedCallbackIsNoLongerCalled) {
    channel.Subscribe(w1.Callback());
    channel.Subscribe(w2.Callback());
    channel.Unsubscribe(w1.Callback());
    channel.Unsubscribe(w3.Callback()); // never subscribed: ignored
    channel.Invoke();
    EXPECT_EQ(order, (std::vector<int>{2}));
}

// The first subscriber removes the second and adds a third in mid-call. That call still reaches 1
// and 2; only the next one reaches 1 and 3.
TEST_F(ObservableChannelTest, SubscriberSetIsFixedWhenInvokeStarts) {
    channel.Subscribe(w1.Callback());
    channel.Subscribe(w2.Callback());
    bool done = false;
    w1.action = [&] {
        // Makes the change happen on the first call only.
        if (std::exchange(done, true)) return;
        channel.Unsubscribe(w2.Callback());
        channel.Subscribe(w3.Callback());
    };
    channel.Invoke();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    order.clear();
    channel.Invoke();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST_F(ObservableChannelTest, InvokeAllocatesNothing) {
    channel.Subscribe(w1.Callback());
    channel.Subscribe(w2.Callback());
    channel.Subscribe(w3.Callback());
    // Ten rounds of three watchers add 30 entries, so the list never has to grow while allocations
    // are counted.
    order.reserve(64);

    engine::testing::ScopedAllocCount allocs;
    for (int i = 0; i < 10; ++i)
        channel.Invoke();
    const auto count = allocs.Count();

    EXPECT_EQ(count, 0u);
    EXPECT_EQ(w3.Count(), 10);
}

} // namespace
