// Recycled object storage: a freed block serves the next object of its size, and blocks
// may outlive the pool they came from (an object still held when its table has gone).
#include "platform/kernel/object_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/kernel/handle_table.h"

namespace {

struct Plain : ce::KernelObject {
    explicit Plain(int n) : n(n) {}
    const char* Kind() const override { return "plain"; }
    int n;
};

TEST(ObjectPool, AGivenBlockServesTheNextTakeOfItsSize) {
    auto pool = std::make_shared<ce::ObjectPool>();
    void* a = pool->Take(40);
    pool->Give(a, 40);
    EXPECT_EQ(pool->Take(40), a);
    void* big = pool->Take(ce::ObjectPool::kLargest + 1);  // straight from the heap
    pool->Give(big, ce::ObjectPool::kLargest + 1);
    pool->Give(a, 40);
}

// Run under AddressSanitizer: a block given back after its pool has gone must land in
// storage that is still there, and the last one back frees it.
TEST(ObjectPool, ObjectsOutliveTheTableThatMadeThem) {
    std::vector<std::shared_ptr<Plain>> kept;
    {
        ce::HandleTable table;
        for (int i = 0; i < 5; ++i) {
            auto object = table.Make<Plain>(i);
            table.Insert(object);
            kept.push_back(std::move(object));
        }
        ASSERT_TRUE(table.Close(table.Insert(table.Make<Plain>(99))));  // one block waits on a list
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(kept[i]->n, i);
    kept.pop_back();
    auto copy = kept.front();
    kept.clear();
    EXPECT_EQ(copy->n, 0);
}

// Several threads make and end objects while the pool itself goes (run under ThreadSanitizer).
TEST(ObjectPool, ThreadsGiveBackWhileThePoolGoes) {
    std::vector<std::vector<std::shared_ptr<Plain>>> held(4);
    {
        ce::HandleTable table;
        for (int t = 0; t < 4; ++t)
            for (int i = 0; i < 200; ++i) held[t].push_back(table.Make<Plain>(t * 1000 + i));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 100; ++i) held[t][i].reset();
            });
        for (auto& thread : threads) thread.join();
    }
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 100; i < 200; ++i) {
                if (held[t][i]->n != t * 1000 + i) ++wrong[t];
                held[t][i].reset();
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
