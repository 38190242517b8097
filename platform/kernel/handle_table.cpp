#include "platform/kernel/handle_table.h"

#include <vector>

namespace ce {

uint32_t HandleTable::Insert(std::shared_ptr<KernelObject> object, uint32_t ownerProcess) {
    std::lock_guard lock(mutex_);
    uint32_t value = next_;
    next_ += 4;
    entries_[value] = Entry{std::move(object), ownerProcess};
    return value;
}

std::shared_ptr<KernelObject> HandleTable::Lookup(uint32_t value) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(value);
    return it == entries_.end() ? nullptr : it->second.object;
}

bool HandleTable::Close(uint32_t value) {
    std::shared_ptr<KernelObject> released;  // destroyed outside the lock
    std::lock_guard lock(mutex_);
    auto it = entries_.find(value);
    if (it == entries_.end()) return false;
    released = std::move(it->second.object);
    entries_.erase(it);
    return true;
}

void HandleTable::CloseOwnedBy(uint32_t process) {
    std::vector<std::shared_ptr<KernelObject>> released;
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.owner == process) {
            released.push_back(std::move(it->second.object));
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

size_t HandleTable::Count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

size_t HandleTable::CountOfKind(std::string_view kind) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& [value, entry] : entries_)
        if (entry.object && kind == entry.object->Kind()) ++n;
    return n;
}

size_t HandleTable::CountOwnedBy(uint32_t process, std::initializer_list<std::string_view> kinds) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& [value, entry] : entries_) {
        if (!entry.object || entry.owner != process) continue;
        for (std::string_view kind : kinds)
            if (kind == entry.object->Kind()) ++n;
    }
    return n;
}

}  // namespace ce
