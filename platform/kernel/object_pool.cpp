#include "platform/kernel/object_pool.h"

#include <mutex>
#include <utility>

namespace ce {

ObjectPool::Store::~Store() {
    for (FreeBlock*& head : free_)
        while (head) ::operator delete(std::exchange(head, head->next));
}

void* ObjectPool::Store::Take(std::size_t bytes) {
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
    try {
        return ::operator new((size + 1) * kGrain);
    } catch (...) {
        Give(nullptr, bytes);  // the block never went out
        throw;
    }
}

void ObjectPool::Store::Give(void* block, std::size_t bytes) noexcept {
    if (bytes == 0 || bytes > kLargest) return ::operator delete(block);
    std::size_t size = ClassOf(bytes);
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        --out_;
        last = abandoned_ && out_ == 0;
        if (block && !last && kept_[size] < kKeptPerSize) {
            free_[size] = new (block) FreeBlock{free_[size]};
            ++kept_[size];
            block = nullptr;
        }
    }
    if (block) ::operator delete(block);  // kept blocks, the common case, skip the heap entirely
    if (last) delete this;
}

void ObjectPool::Store::Abandon() noexcept {
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        last = out_ == 0;
    }
    if (last) delete this;
}

}  // namespace ce
