#pragma once

#include <cstdint>

namespace engine::testing {

// Counts the heap allocations the current thread makes while the scope lives:
//
//     ScopedAllocCount allocs;
//     system.Tick();
//     EXPECT_EQ(allocs.Count(), 0u);
//
// Scopes nest, and allocations made by other threads are never counted. Counting happens at
// malloc: linking the test support library replaces malloc, calloc, realloc, memalign,
// aligned_alloc, posix_memalign, valloc and pvalloc with counting ones that forward to glibc's
// allocator, so the allocations of every library count (Bullet, SQLite, SDL, Recast, the JSON
// library) as well as operator new (which calls malloc). Under AddressSanitizer the sanitizer's
// allocator hooks count instead, so its checks stay on. Do the assertions after the measured
// code: a failing assertion allocates.
//
// Finding where they come from: with GS_ALLOC_TRACE=1 in the environment every allocation made
// inside a scope prints its number, its size and its call stack to stderr:
//
//     GS_ALLOC_TRACE=1 ./build/release/tests/e2e/test_e2e --gtest_filter='FrameAllocations*' 2>&1 | c++filt
//
// The test programs export their symbols, so most frames carry a function name; a frame shown
// as "file(+0x1234)" resolves with `addr2line -f -C -e file 0x1234`.
class ScopedAllocCount {
public:
    ScopedAllocCount();
    ~ScopedAllocCount();
    ScopedAllocCount(const ScopedAllocCount&) = delete;
    ScopedAllocCount& operator=(const ScopedAllocCount&) = delete;

    // Allocations made by this thread since the scope began.
    std::uint64_t Count() const;

private:
    std::uint64_t _start;
};

// The heap allocations `work` makes on this thread:
//
//     EXPECT_EQ(AllocationsIn([&] { system.Tick(); }), 0u);
template <class Work>
std::uint64_t AllocationsIn(Work&& work) {
    ScopedAllocCount allocs;
    work();
    return allocs.Count();
}

// Makes `p` observable to the compiler, so an allocation made only to be counted stays: a new
// with its delete and nothing in between may be removed at any optimisation level.
inline void KeepAllocation(const void* p) {
    asm volatile("" : : "g"(p) : "memory");
}

// Allocations made by the calling thread since it started (a raw reading, for benchmarks
// that report allocations per iteration). Under AddressSanitizer counting starts with the
// first ScopedAllocCount or call to this function.
std::uint64_t ThreadAllocations();

} // namespace engine::testing
