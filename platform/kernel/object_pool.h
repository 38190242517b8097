// Recycled storage for objects that come and go all the time (device contexts, bitmaps):
// a freed block waits on a list of its size for the next object of that size, so steady
// creation and deletion reaches the host heap only until the lists have filled.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>

#include "platform/kernel/light_mutex.h"

namespace ce {

class ObjectPool {
public:
    // The lists themselves: they stay until the pool is gone and every block has come back,
    // counted under their own lock, so a block needs no shared count of its own.
    class Store {
    public:
        // Inline, as the size is known where an allocator calls them: a kept block is a few
        // instructions under the lock, and only the heap's cases go out of line.
        void* Take(std::size_t bytes) {
            if (bytes == 0 || bytes > kLargest) return ::operator new(bytes);
            std::size_t size = ClassOf(bytes);
            {
                std::lock_guard lock(mutex_);
                ++out_;
                if (FreeBlock* block = free_[size]) {
                    free_[size] = block->next;
                    --kept_[size];
                    return block;
                }
            }
            return TakeFromHeap(size, bytes);
        }
        void Give(void* block, std::size_t bytes) noexcept {
            if (bytes == 0 || bytes > kLargest) return ::operator delete(block);
            std::size_t size = ClassOf(bytes);
            {
                std::lock_guard lock(mutex_);
                if (block && !abandoned_ && kept_[size] < kKeptPerSize) {
                    --out_;
                    free_[size] = new (block) FreeBlock{free_[size]};
                    ++kept_[size];
                    return;
                }
            }
            GiveToHeap(block);
        }
        // The owning pool is going: the lists go once the last block is back.
        void Abandon() noexcept;

        // Blocks up to this size are kept; larger ones go straight to the heap.
        static constexpr std::size_t kLargest = 1024;

    private:
        ~Store();
        void* TakeFromHeap(std::size_t size, std::size_t bytes);
        void GiveToHeap(void* block) noexcept;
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
        std::size_t out_ = 0;    // blocks of kept sizes handed out and not yet given back
        bool abandoned_ = false;
    };

    ObjectPool() : store_(new Store) {}
    ~ObjectPool() { store_->Abandon(); }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    void* Take(std::size_t bytes) { return store_->Take(bytes); }
    void Give(void* block, std::size_t bytes) noexcept { store_->Give(block, bytes); }
    Store* Lists() const { return store_; }

    static constexpr std::size_t kLargest = Store::kLargest;

private:
    Store* store_;
};

// An allocator over a pool, for std::allocate_shared: the object and its control block are
// one recycled block, and the pool's lists live as long as any block taken from them.
// Copies are plain pointers, so making and ending an object touches no shared count.
template <class T>
class PoolAllocator {
public:
    using value_type = T;
    explicit PoolAllocator(const std::shared_ptr<ObjectPool>& pool) : store_(pool->Lists()) {}
    explicit PoolAllocator(ObjectPool::Store* store) : store_(store) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& other) : store_(other.Lists()) {}

    T* allocate(std::size_t n) {
        if constexpr (alignof(T) > alignof(std::max_align_t)) return std::allocator<T>().allocate(n);
        return static_cast<T*>(store_->Take(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if constexpr (alignof(T) > alignof(std::max_align_t)) return std::allocator<T>().deallocate(p, n);
        store_->Give(p, n * sizeof(T));
    }
    ObjectPool::Store* Lists() const { return store_; }
    template <class U>
    bool operator==(const PoolAllocator<U>& other) const {
        return store_ == other.Lists();
    }

private:
    ObjectPool::Store* store_;
};

}  // namespace ce
