#pragma once

#include <cstddef>

namespace engine::testing {

// Counts heap allocations (operator new) made on this thread while it is alive.
// Test-only: the counting operator new lives in the test support library.
class ScopedAllocCount {
public:
    ScopedAllocCount();
    ~ScopedAllocCount();
    ScopedAllocCount(const ScopedAllocCount&) = delete;
    ScopedAllocCount& operator=(const ScopedAllocCount&) = delete;

    size_t Count() const;

private:
    size_t _start;
    bool _wasCounting;
};

} // namespace engine::testing
