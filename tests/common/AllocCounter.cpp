#include "tests/common/AllocCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <execinfo.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define GS_ALLOC_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GS_ALLOC_HOOKS 1
#endif
#endif

namespace {

// Plain data only: these are touched from inside the allocator at any point of a thread's life,
// before constructors run and after destructors have.
thread_local std::uint64_t tAllocations = 0;
// Open ScopedAllocCount scopes on this thread.
thread_local int tScopes = 0;
// Inside the trace printer, whose own allocations (the unwinder's first load) are neither
// counted nor traced.
thread_local bool tTracing = false;
// GS_ALLOC_TRACE is set; read when the first scope opens.
bool gTrace = false;

void PrintStack(std::uint64_t number, std::size_t size) {
    tTracing = true;
    char line[96];
    const int n = std::snprintf(line, sizeof line, "GS_ALLOC_TRACE: allocation %llu of %zu bytes\n",
                                static_cast<unsigned long long>(number), size);
    if (n > 0) (void)!write(STDERR_FILENO, line, std::size_t(n));
    void* frames[40];
    const int depth = backtrace(frames, 40);
    // Frames 0 and 1 are this function and the counting hook.
    if (depth > 2) backtrace_symbols_fd(frames + 2, depth - 2, STDERR_FILENO);
    tTracing = false;
}

void Counted(std::size_t size) {
    if (tTracing) return;
    ++tAllocations;
    if (gTrace && tScopes > 0) PrintStack(tAllocations, size);
}

void ReadTraceSetting() {
    static const bool once = [] {
        const char* v = std::getenv("GS_ALLOC_TRACE");
        if (v && *v && std::strcmp(v, "0") != 0) {
            // The unwinder loads on its first use and allocates then: do that here, not inside a
            // measured scope.
            tTracing = true;
            void* frames[2];
            (void)backtrace(frames, 2);
            tTracing = false;
            gTrace = true;
        }
        return true;
    }();
    (void)once;
}

} // namespace

#if defined(GS_ALLOC_HOOKS)

// The sanitizer calls these for every allocation it serves, operator new included, so its own
// checks stay on.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {
void OnMalloc(const volatile void*, std::size_t size) {
    Counted(size);
}
void OnFree(const volatile void*) {}
void EnsureCounting() {
    static const bool installed = (__sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree), true);
    (void)installed;
}
} // namespace

#else

// Every heap entry point of the C library, replaced in the program so that the allocations of
// every library in it count (Bullet, SQLite, SDL, Recast, the JSON library), each forwarding to
// glibc's own allocator. The C++ library's operator new calls malloc, so it counts here too.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);

void* malloc(std::size_t size) {
    Counted(size);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    Counted(count * size);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    // Shrinking to nothing frees; anything else may move the block.
    if (size != 0 || !p) Counted(size);
    return __libc_realloc(p, size);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t size) {
    Counted(size);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Counted(size);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    // The checks glibc makes: a power of two, a multiple of the pointer size.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0) return EINVAL;
    Counted(size);
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t size) {
    Counted(size);
    return __libc_valloc(size);
}
void* pvalloc(std::size_t size) {
    Counted(size);
    return __libc_pvalloc(size);
}
} // extern "C"

namespace {
void EnsureCounting() {}
} // namespace

#endif

namespace engine::testing {

std::uint64_t ThreadAllocations() {
    EnsureCounting();
    return tAllocations;
}

ScopedAllocCount::ScopedAllocCount() {
    ReadTraceSetting();
    _start = ThreadAllocations();
    ++tScopes;
}

ScopedAllocCount::~ScopedAllocCount() {
    --tScopes;
}

std::uint64_t ScopedAllocCount::Count() const {
    return tAllocations - _start;
}

} // namespace engine::testing
