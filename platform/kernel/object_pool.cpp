#include "platform/kernel/object_pool.h"

#include <mutex>
#include <utility>

namespace ce {

ObjectPool::~ObjectPool() {
    for (FreeBlock*& head : free_)
        while (head) ::operator delete(std::exchange(head, head->next));
}

void* ObjectPool::Take(std::size_t bytes) {
    if (bytes == 0 || bytes > kLargest) return ::operator new(bytes);
    std::size_t size = ClassOf(bytes);
    {
        std::lock_guard lock(mutex_);
        if (FreeBlock* block = free_[size]) {
            free_[size] = block->next;
            --kept_[size];
            return block;
        }
    }
    return ::operator new((size + 1) * kGrain);
}

void ObjectPool::Give(void* block, std::size_t bytes) noexcept {
    if (bytes == 0 || bytes > kLargest) return ::operator delete(block);
    std::size_t size = ClassOf(bytes);
    {
        std::lock_guard lock(mutex_);
        if (kept_[size] < kKeptPerSize) {
            free_[size] = new (block) FreeBlock{free_[size]};
            ++kept_[size];
            return;
        }
    }
    ::operator delete(block);
}

}  // namespace ce
