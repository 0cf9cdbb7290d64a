/*
 * Checks that ScopedAllocCount counts the heap allocations made by its own thread between its
 * construction and the call to Count. Scopes may nest, and an inner allocation counts in the outer
 * scope too. A table runs one allocation through each C or C++ entry point, and a last test lets a
 * second thread allocate while the first one is counting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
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
    // C++ lets a compiler drop a new and delete pair whose memory goes unused; passing the pointer
    // on gives the allocation a use.
    KeepAllocation(one.get());
    std::uint64_t innerCount = 0;
    {
        ScopedAllocCount inner;
        std::vector<double> v(100);
        KeepAllocation(v.data());
        // Alignment 64 is above the usual default of operator new, so this goes through the
        // aligned form. With the vector it makes 2 inside, and with `one` 3 outside.
        auto aligned = std::make_unique<std::aligned_storage_t<64, 64>>();
        KeepAllocation(aligned.get());
        innerCount = inner.Count();
    }
    const auto outerCount = outer.Count();
    EXPECT_EQ(innerCount, 2u);
    EXPECT_EQ(outerCount, 3u);
}

// Counting happens at malloc, so what C code and the libraries allocate counts as well as
// operator new; freeing counts nothing.
struct EntryCase {
    const char* name;
    // A plain function pointer, so calling an entry needs no heap memory of its own that would
    // spoil the count of one.
    void (*allocate)();
};

class AllocEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(AllocEntry, CountsOnce) {
    ScopedAllocCount allocs;
    GetParam().allocate();
    EXPECT_EQ(allocs.Count(), 1u);
}

void Release(void* p) {
    KeepAllocation(p);
    std::free(p);
}

const EntryCase kEntries[] = {
    {"malloc", [] { Release(std::malloc(24)); }},
    {"calloc", [] { Release(std::calloc(3, 8)); }},
    {"realloc", [] { Release(std::realloc(nullptr, 16)); }},
    {"posix_memalign",
     [] {
         void* p = nullptr;
         // posix_memalign reports failure by its return value, so p is released on 0 alone.
         if (posix_memalign(&p, 64, 100) == 0) Release(p);
     }},
    {"aligned_alloc", [] { Release(aligned_alloc(64, 128)); }},
    {"strdup", [] { Release(strdup("made inside the C library")); }},
    {"new",
     [] {
         auto* p = new double(1.0);
         KeepAllocation(p);
         // Memory from new has to go back through delete, hence no Release here.
         delete p;
     }},
};
INSTANTIATE_TEST_SUITE_P(Entries, AllocEntry, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AllocCounter, IgnoresOtherThreads) {
    std::atomic<bool> go{false};
    std::uint64_t workerCount = 0;
    std::thread worker([&] {
        // Holds the worker back until the main thread's scope is open; an allocation made earlier
        // would prove nothing about that scope.
        while (!go)
            std::this_thread::yield();
        ScopedAllocCount mine;
        auto p = std::make_unique<int>(3);
        KeepAllocation(p.get());
        workerCount = mine.Count();
    });
    ScopedAllocCount allocs; // after the start of the thread, which allocates here
    go = true;
    // The join also makes the plain workerCount readable here without a lock.
    worker.join();
    const auto count = allocs.Count();
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(workerCount, 1u);
}

} // namespace
