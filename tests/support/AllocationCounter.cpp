// The allocation counter (AllocationCounter.h): replacements of every global operator new and
// delete, and on glibc wrappers of malloc, calloc and realloc.
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The malloc family is only wrapped where glibc's own entry points can be called underneath and
// no sanitizer runtime owns the heap instead.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define ORVANEL_COUNT_MALLOC 1
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* pointer, std::size_t size);
extern "C" void* __libc_memalign(std::size_t alignment, std::size_t size);
extern "C" const char __executable_start;  // bounds of this executable's code, from the linker
extern "C" const char __etext;
#else
#define ORVANEL_COUNT_MALLOC 0
#endif

namespace {

std::atomic<bool> counting{false};
std::atomic<long> newCalls{0};
std::atomic<long> mallocCalls{0};  // from code linked into this executable: ours and the test's

void* allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed))
        newCalls.fetch_add(1, std::memory_order_relaxed);
#if ORVANEL_COUNT_MALLOC
    void* p = __libc_malloc(size == 0 ? 1 : size);  // not malloc: that would count it twice
#else
    void* p = std::malloc(size == 0 ? 1 : size);
#endif
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (counting.load(std::memory_order_relaxed))
        newCalls.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(alignment);
#if ORVANEL_COUNT_MALLOC
    void* p = __libc_memalign(a, size == 0 ? a : size);
#else
    void* p = std::aligned_alloc(a, ((size + a - 1) / a) * a);
#endif
    if (!p)
        throw std::bad_alloc();
    return p;
}

// Out of line: inlined into a caller that used new, a bare free would look mismatched to g++.
[[gnu::noinline]] void release(void* p) noexcept {
    std::free(p);
}

#if ORVANEL_COUNT_MALLOC
// The caller's return address lies in this executable's code: our own code made the call.
void noteMalloc(const void* caller) {
    const char* c = static_cast<const char*>(caller);
    if (counting.load(std::memory_order_relaxed) && c >= &__executable_start && c < &__etext)
        mallocCalls.fetch_add(1, std::memory_order_relaxed);
}
#endif

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& tag) noexcept {
    return operator new(size, alignment, tag);
}

// Every block above came from the C heap, so every form of delete gives it back to it.
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}

#if ORVANEL_COUNT_MALLOC
// These take the place of the C library's for the whole process; only calls from this executable
// are counted, since the driver's own use of the C heap is not ours to answer for.
extern "C" void* malloc(std::size_t size) {
    noteMalloc(__builtin_return_address(0));
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
    noteMalloc(__builtin_return_address(0));
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* pointer, std::size_t size) {
    noteMalloc(__builtin_return_address(0));
    return __libc_realloc(pointer, size);
}
#endif

namespace allocations {

bool countsMalloc() {
    return ORVANEL_COUNT_MALLOC != 0;
}

void startCounting() {
    newCalls = 0;
    mallocCalls = 0;
    counting = true;
}

Counts stopCounting() {
    counting = false;
    return Counts{newCalls.load(), mallocCalls.load()};
}

}  // namespace allocations
