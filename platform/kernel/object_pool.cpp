#include "platform/kernel/object_pool.h"

#include <mutex>
#include <utility>

namespace ce {

ObjectPool::Store::~Store() {
    for (FreeBlock*& head : free_)
        while (head) ::operator delete(std::exchange(head, head->next));
}

void* ObjectPool::Store::TakeFromHeap(std::size_t size, std::size_t bytes) {
    try {
        return ::operator new((size + 1) * kGrain);
    } catch (...) {
        Give(nullptr, bytes);  // the block never went out
        throw;
    }
}

// A block the lists do not keep (they are full, or going), or none at all.
void ObjectPool::Store::GiveToHeap(void* block) noexcept {
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        --out_;
        last = abandoned_ && out_ == 0;
    }
    if (block) ::operator delete(block);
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
