#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#include "tests/common/AllocCounter.h"

namespace {

using engine::testing::KeepAllocation;
using engine::testing::ScopedAllocCount;

TEST(AllocCounter, CountsThisThreadsAllocationsInNestedScopes) {
    ScopedAllocCount outer;
    auto one = std::make_unique<int>(1);
    KeepAllocation(one.get());
    std::uint64_t innerCount = 0;
    {
        ScopedAllocCount inner;
        std::vector<double> v(100);
        KeepAllocation(v.data());
        auto aligned = std::make_unique<std::aligned_storage_t<64, 64>>();
        KeepAllocation(aligned.get());
        innerCount = inner.Count();
    }
    const auto outerCount = outer.Count();
    EXPECT_EQ(innerCount, 2u);
    EXPECT_EQ(outerCount, 3u);
}

TEST(AllocCounter, IgnoresOtherThreads) {
    std::atomic<bool> go{false};
    std::uint64_t workerCount = 0;
    std::thread worker([&] {
        while (!go)
            std::this_thread::yield();
        ScopedAllocCount mine;
        auto p = std::make_unique<int>(3);
        KeepAllocation(p.get());
        workerCount = mine.Count();
    });
    ScopedAllocCount allocs; // after the start of the thread, which allocates here
    go = true;
    worker.join();
    const auto count = allocs.Count();
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(workerCount, 1u);
}

} // namespace
