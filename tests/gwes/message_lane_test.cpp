// A queue lane keeps its messages in order through wrap-arounds, growth and removals
// anywhere, and reuses its storage once it has grown.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>

#include "platform/gwes/message_lane.h"

namespace {

MSG Numbered(UINT n) {
    MSG m{};
    m.message = n;
    return m;
}

// A lane and a deque driven alike: pushes, and removals at one place (clamped to the size).
TEST(MessageLane, KeepsOrderLikeADequeThroughWrapsGrowthAndRemovals) {
    for (size_t removeAt : {0u, 1u, 5u, 100u}) {
        ce::MessageLane lane;
        std::deque<UINT> model;
        UINT next = 0;
        for (int round = 0; round < 200; ++round) {
            for (int k = 0; k < 1 + round % 5; ++k) {
                lane.push_back(Numbered(next));
                model.push_back(next++);
            }
            for (int k = 0; k < 1 + (round + 2) % 4 && !model.empty(); ++k) {
                size_t at = std::min(removeAt, model.size() - 1);
                lane.erase(at);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            }
            ASSERT_EQ(lane.size(), model.size());
            for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(lane[i].message, model[i]) << removeAt << " " << round;
        }
    }
}

TEST(MessageLane, AQueueInSteadyUseKeepsItsStorage) {
    ce::MessageLane lane;
    for (UINT i = 0; i < 10; ++i) lane.push_back(Numbered(i));
    const auto storage = reinterpret_cast<uintptr_t>(&lane[0]);  // the ring's first slot
    for (UINT i = 0; i < 1000; ++i) {
        lane.erase(0);
        lane.push_back(Numbered(i));
    }
    // Ten messages at a time stay in the same ring: every slot is one of its first sixteen.
    for (size_t i = 0; i < lane.size(); ++i) {
        const auto at = reinterpret_cast<uintptr_t>(&lane[i]);
        EXPECT_GE(at, storage);
        EXPECT_LT(at, storage + 16 * sizeof(MSG));
    }
    EXPECT_EQ(lane.size(), 10u);
    EXPECT_EQ(lane[0].message, 990u);
}

}  // namespace
