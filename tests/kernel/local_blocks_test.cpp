// The table of local blocks: every block recorded is found and removed once, whatever the
// order, however the table grows, and a process's blocks leave with it.
#include "platform/kernel/local_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

// Addresses only: the table never reads a block.
void* Block(uintptr_t n) {
    return reinterpret_cast<void*>(0x10000 + n * 16);
}

TEST(LocalBlocks, MatchesAPlainMapThroughAnyOrderOfAddsAndRemoves) {
    std::mt19937 random(7);
    ce::LocalBlocks table;
    std::map<void*, uint32_t> model;
    for (int step = 0; step < 20000; ++step) {
        // Few distinct blocks, so removes hit and miss, runs form and break up, and the table
        // grows well past its first size.
        void* block = Block(random() % (step < 10000 ? 300 : 3000));
        const uint32_t owner = 1 + random() % 3;
        switch (random() % 3) {
            case 0:
                if (!model.count(block)) {
                    table.Add(block, owner);
                    model[block] = owner;
                }
                break;
            case 1:
                ASSERT_EQ(table.Remove(block), model.erase(block) == 1) << "step " << step;
                break;
            default:
                ASSERT_EQ(table.Remove(Block(100000 + step)), false) << "never added";
        }
        ASSERT_EQ(table.Count(), model.size());
    }
    std::vector<void*> owned;
    for (auto& [block, owner] : model)
        if (owner == 2) owned.push_back(block);
    std::vector<void*> removed = table.RemoveOwnedBy(2);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, owned);
    for (void* block : owned) {
        EXPECT_FALSE(table.Remove(block)) << "gone with its owner";
        model.erase(block);
    }
    std::vector<void*> all = table.All(), expected;
    std::sort(all.begin(), all.end());
    for (auto& [block, owner] : model) expected.push_back(block);
    EXPECT_EQ(all, expected);
    for (void* block : expected) EXPECT_TRUE(table.Remove(block));
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_FALSE(table.Remove(nullptr));
}

}  // namespace
