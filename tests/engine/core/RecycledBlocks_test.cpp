#include <cstddef>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/RecycledBlocks.h"

namespace {

using engine::RecycledBlocks;

TEST(RecycledBlocks, ABlockGivenBackServesTheNextOfItsSizeOnTheMainThread) {
    void* a = RecycledBlocks::Take(40);
    RecycledBlocks::Give(a, 40);
    void* b = RecycledBlocks::Take(33); // the same 48-byte size class
    EXPECT_EQ(b, a);
    void* c = RecycledBlocks::Take(40);
    EXPECT_NE(c, b) << "a block is handed out once";
    RecycledBlocks::Give(b, 33);
    RecycledBlocks::Give(c, 40);

    // Too large to keep: from and back to the heap.
    void* large = RecycledBlocks::Take(RecycledBlocks::kLargest + 1);
    RecycledBlocks::Give(large, RecycledBlocks::kLargest + 1);

    // Another thread neither takes kept blocks nor keeps the ones it frees, so the lists stay the
    // main thread's; a block may still cross from one thread to the other.
    void* kept = RecycledBlocks::Take(200);
    RecycledBlocks::Give(kept, 200);
    void* fromWorker = nullptr;
    std::thread worker([&] {
        fromWorker = RecycledBlocks::Take(200);
        void* p = RecycledBlocks::Take(64);
        RecycledBlocks::Give(p, 64);
    });
    worker.join();
    EXPECT_NE(fromWorker, kept);
    EXPECT_EQ(RecycledBlocks::Take(200), kept);
    RecycledBlocks::Give(kept, 200);
    RecycledBlocks::Give(fromWorker, 200);
}

} // namespace
