#pragma once

#include <cstddef>

namespace engine {

// Small memory blocks kept by size when freed and handed out again, for objects made and dropped
// many times a second (state machine states, coroutine frames): once each size has been seen on
// the main thread, making one there allocates nothing. Blocks up to kLargest bytes are kept for
// the life of the process; larger ones, and every block on another thread, come from and go to
// the heap. A block may be freed on another thread than the one that took it.
class RecycledBlocks {
public:
    static constexpr std::size_t kLargest = 4096;

    // A block of at least `size` bytes, aligned as operator new aligns.
    static void* Take(std::size_t size);
    // Returns a block taken with the same `size`.
    static void Give(void* p, std::size_t size) noexcept;
};

} // namespace engine
