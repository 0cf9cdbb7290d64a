#pragma once

#include <cstdint>

namespace engine::testing {

// Counts the heap allocations the current thread makes while the scope lives:
//
//     ScopedAllocCount allocs;
//     system.Tick();
//     EXPECT_EQ(allocs.Count(), 0u);
//
// Scopes nest, and allocations made by other threads are never counted. Linking the test
// support library replaces the global operator new (every form) with a counting one; under
// AddressSanitizer the sanitizer's allocator hooks count instead, so its checks stay on (and
// malloc calls count there too). Do the assertions after the measured code: a failing
// assertion allocates.
class ScopedAllocCount {
public:
    ScopedAllocCount();
    ScopedAllocCount(const ScopedAllocCount&) = delete;
    ScopedAllocCount& operator=(const ScopedAllocCount&) = delete;

    // Allocations made by this thread since the scope began.
    std::uint64_t Count() const;

private:
    std::uint64_t _start;
};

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
