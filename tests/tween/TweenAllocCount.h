#pragma once

// Counts heap allocations made through operator new on this thread inside a scope:
//     TweenAllocCount count;  ...work...  EXPECT_EQ(count.Allocations(), 0u);
// Exactly one source file of a program defines TWEEN_ALLOC_COUNT_DEFINE_OPERATORS before including
// this header; it replaces the global operator new and delete (forwarding to malloc and free).

#include <cstddef>
#include <cstdlib>
#include <new>

class TweenAllocCount {
public:
    TweenAllocCount() {
        s_count = 0;
        s_enabled = true;
    }
    ~TweenAllocCount() { s_enabled = false; }
    TweenAllocCount(const TweenAllocCount&) = delete;
    TweenAllocCount& operator=(const TweenAllocCount&) = delete;

    size_t Allocations() const { return s_count; }
    void Reset() { s_count = 0; }

    static void* Allocate(std::size_t size) noexcept {
        if (s_enabled) ++s_count;
        return std::malloc(size ? size : 1);
    }

private:
    static inline thread_local bool s_enabled = false;
    static inline thread_local size_t s_count = 0;
};

#ifdef TWEEN_ALLOC_COUNT_DEFINE_OPERATORS
// new is malloc here, so free is the matching release; GCC cannot see that once it inlines these.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (void* p = TweenAllocCount::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = TweenAllocCount::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return TweenAllocCount::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return TweenAllocCount::Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#endif
