/*
 * Keeps each block and its owner in one array, hashed by address with linear probing. Adding and
 * looking up start at the block's home slot and walk on, wrapping at the end, until they meet the
 * block or a free slot. Growing before the table passes half full guarantees that free slot, and
 * erasing closes its gap because a free slot ends a search. Blocks are only recorded here, never
 * freed, and nothing here locks.
 */
#include "platform/kernel/local_blocks.h"

#include <bit>

namespace ce {

namespace {
constexpr size_t kFirstSize = 64;
}

LocalBlocks::LocalBlocks() : slots_(kFirstSize) {}

size_t LocalBlocks::Home(const void* block) const {
    // Blocks are at least 16-byte aligned: the low bits say nothing.
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block)) >> 4;
    const unsigned bits = static_cast<unsigned>(std::countr_zero(slots_.size()));
    // The product's top bits are the index: 64 slots give 6 bits, a shift of 58 and a result from
    // 0 to 63.
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

size_t LocalBlocks::Locate(const void* block) const {
    if (!block) return slots_.size();
    for (size_t at = Home(block);; at = Next(at)) {
        if (slots_[at].block == block) return at;
        if (!slots_[at].block) return slots_.size();
    }
}

void LocalBlocks::Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (!slot.block) continue;
        size_t at = Home(slot.block);
        while (slots_[at].block) at = Next(at);
        slots_[at] = slot;
    }
}

void LocalBlocks::Add(void* block, uint32_t owner) {
    // With 64 slots the 33rd block doubles the table, as 66 exceeds 64. Adding a recorded block
    // again only replaces its owner.
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    size_t at = Home(block);
    while (slots_[at].block && slots_[at].block != block) at = Next(at);
    if (!slots_[at].block) ++count_;
    slots_[at] = Slot{block, owner};
}

void LocalBlocks::Erase(size_t at) {
    slots_[at] = Slot{};
    --count_;
    // Backward shift: an entry further on moves into the gap unless its home lies after the
    // gap, up to where it is.
    size_t gap = at;
    for (size_t i = Next(gap); slots_[i].block; i = Next(i)) {
        const size_t home = Home(slots_[i].block);
        // With the gap at 5 and an entry at 7, home 6 stays and home 5 moves. The second form
        // serves runs that wrap past the end.
        const bool stays = gap <= i ? (gap < home && home <= i) : (gap < home || home <= i);
        if (stays) continue;
        slots_[gap] = slots_[i];
        slots_[i] = Slot{};
        gap = i;
    }
}

bool LocalBlocks::Remove(void* block) {
    const size_t at = Locate(block);
    if (at == slots_.size()) return false;
    Erase(at);
    return true;
}

std::vector<void*> LocalBlocks::RemoveOwnedBy(uint32_t owner) {
    std::vector<void*> owned;
    for (const Slot& slot : slots_)
        if (slot.block && slot.owner == owner) owned.push_back(slot.block);
    // Erasing shifts entries, so blocks are gathered first and each is located afresh.
    for (void* block : owned) Erase(Locate(block));
    return owned;
}

std::vector<void*> LocalBlocks::All() const {
    std::vector<void*> all;
    for (const Slot& slot : slots_)
        if (slot.block) all.push_back(slot.block);
    return all;
}

}  // namespace ce
