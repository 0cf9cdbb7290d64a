/*
 * Tests the two ways of finding objects by type: a single slot holding one attached service, and a
 * filter holding a set of members. The filter tests concentrate on changes made while a walk is
 * under way, since callers may add, remove or clear from inside the loop. Walks go from the newest
 * member to the oldest, whereas Items() lists them oldest first, so Walk and Members give opposite
 * orders for the same contents.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Locator.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/TestWorld.h"

namespace {

using game::Filter;
using game::Locator;

struct IThing {
    virtual ~IThing() = default;
};
struct Thing : IThing {};
struct NeverUsed : IThing {};

class LocatorTest : public engine::testing::TestWorld {};

TEST_F(LocatorTest, AttachReplacesAndOnlyTheAttachedServiceDetaches) {
    Thing a, b;
    auto& slot = Locator::Single<IThing>();
    slot.Attach(&a);
    slot.Attach(&b);
    // By now b has taken the slot, so a late Detach from the replaced service must leave it alone.
    slot.Detach(&a);
    EXPECT_EQ(Locator::Resolve<IThing>(), &b);
    slot.Detach(&b);
    EXPECT_EQ(Locator::Resolve<IThing>(), nullptr);
    slot.Attach(&a);
    slot.Attach(nullptr);
    EXPECT_EQ(Locator::Resolve<IThing>(), nullptr);
}

TEST_F(LocatorTest, UnusedTypesResolveEmptyAndHaveEmptyUsableFilters) {
    EXPECT_EQ(Locator::Resolve<NeverUsed>(), nullptr);
    auto& f = Locator::Filter<NeverUsed>();
    EXPECT_EQ(f.Count(), 0);
    int visits = 0;
    for (NeverUsed* item : f) {
        (void)item;
        ++visits;
    }
    EXPECT_EQ(visits, 0);
    // Both routes must lead to the same filter object; otherwise members added through one would
    // be invisible through the other.
    EXPECT_EQ(&f, &Locator::Storage<NeverUsed>::Filter());
}

TEST_F(LocatorTest, ADestroyedServiceReadsAsAbsentEvenWithoutDetaching) {
    struct Service : engine::Component, IThing {};
    auto& service = Make("svc").AddComponent<Service>();
    Locator::Single<IThing>().Attach(&service);
    EXPECT_EQ(Locator::Resolve<IThing>(), &service);
    world().Destroy(service.GetObject());
    // Destroy only queues the object; the flush completes it. Service has no OnDestroy that
    // detaches, so the slot itself must notice that its target is gone.
    world().FlushDestroyed();
    EXPECT_EQ(Locator::Resolve<IThing>(), nullptr);
}

struct Item {
    std::string name;
};

class FilterTest : public ::testing::Test {
protected:
    Item a{"A"}, b{"B"}, c{"C"}, d{"D"};
    Filter<Item> filter;

    // The name is recorded before the callback runs, so an item that removes itself or clears the
    // filter still shows up in the returned order.
    std::string Walk(const std::function<void(Item*)>& visit = {}) {
        std::string order;
        for (Item* item : filter) {
            order += item->name;
            if (visit) visit(item);
        }
        return order;
    }
    std::string Members() const {
        std::string s;
        for (Item* i : filter.Items()) s += i->name;
        return s;
    }
};

TEST_F(FilterTest, VisitsNewestFirstAndIgnoresRepeatedAdds) {
    filter.Add(&a);
    filter.Add(&b);
    filter.Add(&c);
    // Adding a again neither raises the count nor moves it to the newest place: the walk stays
    // "CBA" rather than becoming "ACB".
    filter.Add(&a);
    EXPECT_EQ(filter.Count(), 3);
    EXPECT_EQ(Walk(), "CBA");
    EXPECT_TRUE(filter.Remove(&b));
    EXPECT_FALSE(filter.Remove(&b));
    EXPECT_EQ(Walk(), "CA");
    EXPECT_FALSE(filter.Contains(&b));
}

TEST_F(FilterTest, VisitedItemMayRemoveItself) {
    for (Item* i : {&a, &b, &c}) filter.Add(i);
    EXPECT_EQ(Walk([&](Item* i) {
                  if (i == &b) filter.Remove(&b);
              }),
              "CBA");
    EXPECT_EQ(Members(), "AC");
}

TEST_F(FilterTest, ItemsAddedDuringAWalkWaitForTheNextOne) {
    filter.Add(&a);
    filter.Add(&b);
    EXPECT_EQ(Walk([&](Item* i) {
                  if (i == &b) filter.Add(&c);
              }),
              "BA");
    EXPECT_EQ(Walk(), "CBA");
}

TEST_F(FilterTest, RemovingAnUnvisitedItemSkipsNothingElse) {
    for (Item* i : {&a, &b, &c, &d}) filter.Add(i);
    EXPECT_EQ(Walk([&](Item* i) {
                  // B lies ahead of the walk. If the list simply closed up to A, C, D, a position
                  // stepping from index 3 to 2 would meet D a second time, so the walk has to
                  // adjust to the removal.
                  if (i == &d) filter.Remove(&b);
              }),
              "DCA");
}

// Clearing the filter being walked ends the walk quietly, wherever the walk is; members added
// after the clear wait for the next walk.
TEST_F(FilterTest, ClearingDuringAWalkEndsIt) {
    // The clear happens at the newest member, in the middle and at the oldest, where the walk has
    // nothing left to visit anyway.
    struct Case {
        Item* clearAt;
        const char* visited;
    } cases[] = {{&d, "D"}, {&c, "DC"}, {&a, "DCBA"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.clearAt->name);
        filter.Clear();
        for (Item* i : {&a, &b, &c, &d})
            filter.Add(i);
        std::string order;
        EXPECT_NO_THROW(order = Walk([&](Item* i) {
                            if (i != k.clearAt) return;
                            filter.Clear();
                            // The new member takes the first place in the emptied list, a position
                            // the walk has yet to reach in the first two cases, and still must not
                            // be visited.
                            filter.Add(&b);
                        }));
        EXPECT_EQ(order, k.visited);
        EXPECT_EQ(Members(), "B");
        EXPECT_EQ(Walk(), "B");
    }
    // The same through the enumerator protocol.
    filter.Add(&c);
    auto& e = filter.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    filter.Clear();
    EXPECT_FALSE(e.MoveNext());
}

TEST_F(FilterTest, EnumeratorProtocolAndErrors) {
    filter.Add(&a);
    auto& e = filter.GetEnumerator();
    EXPECT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), &a);
    EXPECT_FALSE(e.MoveNext());
    // Once the walk has run out there is no current item, so reading it throws instead of
    // returning the last one; Reset allows a second walk with the same enumerator.
    EXPECT_THROW((void)e.Current(), std::out_of_range);
    e.Reset();
    EXPECT_TRUE(e.MoveNext());
    EXPECT_THROW(filter.CopyTo(nullptr, 0), std::logic_error);
    filter.Clear();
    EXPECT_EQ(filter.Count(), 0);
}

TEST_F(FilterTest, AWalkOfTenThousandMembersAllocatesNothing) {
    // Sized up front because the filter is given pointers to the elements, which a growing vector
    // would move.
    std::vector<Item> items(10000);
    for (auto& i : items) filter.Add(&i);
    size_t visited = 0;
    // Counting starts after the members are added, so just the walk is measured.
    engine::testing::ScopedAllocCount count;
    for (Item* i : filter) visited += i != nullptr;
    EXPECT_EQ(count.Count(), 0u);
    EXPECT_EQ(visited, items.size());
}

} // namespace
