/*
 * Keeps kernel objects under 32-bit handle values in an open-addressed hash table guarded by one
 * mutex. An entry lies at its home slot or further on with no empty slot between, which growing
 * and closing must both preserve. Objects taken out are destroyed after the lock is released.
 */
#include "platform/kernel/handle_table.h"

#include <bit>
#include <mutex>

namespace ce {

namespace {
// Must be a power of two: the constructor derives both the shift and the mask from it.
constexpr size_t kFirstSize = 1024;
}

HandleTable::HandleTable(uint32_t firstValue)
    : slots_(kFirstSize),
      shift_(32 - std::countr_zero(kFirstSize)),
      mask_(kFirstSize - 1),
      limit_(kFirstSize / 4),
      next_(firstValue),
      pool_(std::make_shared<ObjectPool>()) {}

HandleTable::~HandleTable() {
    // Objects may hold handles of others (a context its bitmap): release them outside the table.
    std::vector<Slot> slots;
    {
        std::lock_guard lock(mutex_);
        slots.swap(slots_);
        count_ = 0;
    }
}

// Going from 1024 to 2048 slots takes the shift from 22 to 21, the mask to 2047 and the limit to
// 512. Entries are then probed into place afresh, keeping their handle values.
void HandleTable::Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    shift_ -= 1;
    mask_ = slots_.size() - 1;
    limit_ = slots_.size() / 4;
    for (Slot& slot : old) {
        if (!slot.value) continue;
        size_t at = Home(slot.value);
        while (slots_[at].value) at = Next(at);
        slots_[at] = std::move(slot);
    }
}

// Backward shift: an entry further on may move into the gap when its home is not between
// the gap and where it lies.
void HandleTable::ShiftBack(size_t gap) {
    for (size_t i = Next(gap); slots_[i].value; i = Next(i)) {
        size_t home = Home(slots_[i].value);
        // With the gap at 5, an entry at 6 moves back if its home is 4 and stays if its home is 6.
        // The second form covers wrap-around: with the gap at 1023, an entry at 0 with home 0
        // stays.
        bool stays = gap <= i ? (gap < home && home <= i) : (gap < home || home <= i);
        if (stays) continue;
        slots_[gap] = std::move(slots_[i]);
        slots_[i].value = 0;
        gap = i;
    }
}

bool HandleTable::Close(uint32_t value) {
    std::shared_ptr<KernelObject> released;  // destroyed outside the lock
    std::lock_guard lock(mutex_);
    size_t at = Locate(value);
    if (at == kNone) return false;
    Erase(at, released);
    return true;
}

void HandleTable::CloseOwnedBy(uint32_t process) {
    std::vector<std::shared_ptr<KernelObject>> released;
    std::lock_guard lock(mutex_);
    // Values are gathered first and each is located again, because closing a gap can move other
    // entries.
    std::vector<uint32_t> owned;
    for (const Slot& slot : slots_)
        if (slot.value && slot.owner == process) owned.push_back(slot.value);
    released.resize(owned.size());
    for (size_t i = 0; i < owned.size(); ++i) Erase(Locate(owned[i]), released[i]);
}

size_t HandleTable::Count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

size_t HandleTable::CountOfKind(std::string_view kind) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const Slot& slot : slots_)
        if (slot.value && slot.object && kind == slot.object->Kind()) ++n;
    return n;
}

size_t HandleTable::CountOwnedBy(uint32_t process, std::initializer_list<std::string_view> kinds) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const Slot& slot : slots_) {
        // Slots without an object are skipped before Kind() is called; an empty kinds list gives
        // 0.
        if (!slot.value || !slot.object || slot.owner != process) continue;
        for (std::string_view kind : kinds)
            if (kind == slot.object->Kind()) ++n;
    }
    return n;
}

}  // namespace ce
