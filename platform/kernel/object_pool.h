// Recycled storage for objects that come and go all the time (device contexts, bitmaps):
// a freed block waits on a list of its size for the next object of that size, so steady
// creation and deletion reaches the host heap only until the lists have filled.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <new>

#include "platform/kernel/light_mutex.h"

namespace ce {

class ObjectPool {
public:
    ObjectPool() = default;
    ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    void* Take(std::size_t bytes);
    void Give(void* block, std::size_t bytes) noexcept;

    // Blocks up to this size are kept; larger ones go straight to the heap.
    static constexpr std::size_t kLargest = 1024;

private:
    static constexpr std::size_t kGrain = alignof(std::max_align_t);
    static constexpr std::size_t kClasses = kLargest / kGrain;
    static constexpr int kKeptPerSize = 64;  // what a burst leaves behind stays bounded
    struct FreeBlock {
        FreeBlock* next;
    };
    static std::size_t ClassOf(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }

    LightMutex mutex_;
    std::array<FreeBlock*, kClasses> free_{};
    std::array<int, kClasses> kept_{};
};

// An allocator over a pool, for std::allocate_shared: the object and its control block are
// one recycled block, and the pool lives as long as any block taken from it.
template <class T>
class PoolAllocator {
public:
    using value_type = T;
    explicit PoolAllocator(std::shared_ptr<ObjectPool> pool) : pool_(std::move(pool)) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& other) : pool_(other.Pool()) {}

    T* allocate(std::size_t n) {
        if constexpr (alignof(T) > alignof(std::max_align_t)) return std::allocator<T>().allocate(n);
        return static_cast<T*>(pool_->Take(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if constexpr (alignof(T) > alignof(std::max_align_t)) return std::allocator<T>().deallocate(p, n);
        pool_->Give(p, n * sizeof(T));
    }
    const std::shared_ptr<ObjectPool>& Pool() const { return pool_; }
    template <class U>
    bool operator==(const PoolAllocator<U>& other) const {
        return pool_ == other.Pool();
    }

private:
    std::shared_ptr<ObjectPool> pool_;
};

}  // namespace ce
