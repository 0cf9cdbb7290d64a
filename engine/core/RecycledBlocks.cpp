#include "engine/core/RecycledBlocks.h"

#include <algorithm>
#include <new>
#include <thread>

namespace engine {

namespace {

struct Block {
    Block* next;
};

constexpr std::size_t kGrain = 16;
constexpr std::size_t kBuckets = RecycledBlocks::kLargest / kGrain + 1;

// Static initialisation runs on the main thread.
const std::thread::id kMainThread = std::this_thread::get_id();

// Plain pointers: reachable from a global, so kept blocks are never reported as leaks.
Block* gFree[kBuckets] = {};

std::size_t Bucket(std::size_t size) {
    return (std::max(size, sizeof(Block)) + kGrain - 1) / kGrain;
}

} // namespace

void* RecycledBlocks::Take(std::size_t size) {
    const std::size_t bucket = Bucket(size);
    if (bucket >= kBuckets) return ::operator new(size);
    if (std::this_thread::get_id() == kMainThread)
        if (Block* b = gFree[bucket]) {
            gFree[bucket] = b->next;
            return b;
        }
    // Always the whole bucket, so any block of it can serve any size in it.
    const std::size_t whole = kGrain * bucket;
    return ::operator new(whole);
}

void RecycledBlocks::Give(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t bucket = Bucket(size);
    if (bucket >= kBuckets || std::this_thread::get_id() != kMainThread) {
        ::operator delete(p);
        return;
    }
    Block* b = static_cast<Block*>(p);
    b->next = gFree[bucket];
    gFree[bucket] = b;
}

} // namespace engine
