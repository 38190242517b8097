// Counts the host heap allocations of the whole benchmark program; include from one source
// file of a benchmark only, since it replaces the global operator new.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> heapAllocations{0};

// The replacements stay out of line: inlined, GCC sees malloc on one side and operator delete
// on the other (or operator new and free) and reports a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

inline long HeapAllocations() {
    return heapAllocations.load(std::memory_order_relaxed);
}
