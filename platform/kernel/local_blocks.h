// The blocks of local memory the device has handed out, each with the process that owns it:
// an open-addressing table, so recording and dropping a block allocates nothing once the
// table has grown to the most blocks alive at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ce {

class LocalBlocks {
public:
    LocalBlocks();

    void Add(void* block, uint32_t owner);
    // False when the device did not hand the block out (or it is already freed).
    bool Remove(void* block);
    // Drops every block `owner` holds and returns them, for the caller to free.
    std::vector<void*> RemoveOwnedBy(uint32_t owner);
    // Every block still recorded, for the device's teardown.
    std::vector<void*> All() const;
    size_t Count() const { return count_; }

private:
    struct Slot {
        void* block = nullptr;  // null marks a free slot
        uint32_t owner = 0;
    };
    size_t Home(const void* block) const;
    size_t Next(size_t at) const { return (at + 1) & (slots_.size() - 1); }
    // The slot holding `block`, or the size of the table when none does.
    size_t Locate(const void* block) const;
    // Empties a slot and moves later entries of its run back, so no probe stops short.
    void Erase(size_t at);
    void Grow();

    std::vector<Slot> slots_;  // a power of two long, at most half full
    size_t count_ = 0;
};

}  // namespace ce
