// The handle table: values handed out in order and never again, lookups by type that
// check the object's tag, entries that survive any order of closes, and recycled storage.
#include "platform/kernel/handle_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using ce::HandleKind;
using ce::HandleTable;

struct Plain : ce::KernelObject {
    explicit Plain(int n = 0) : n(n) {}
    const char* Kind() const override { return "plain"; }
    int n;
};

struct Pen : ce::KernelObject {
    static constexpr HandleKind kHandleKind = HandleKind::Pen;
    using HandleKindOwner = Pen;
    HandleKind Tag() const override { return kHandleKind; }
    const char* Kind() const override { return "pen"; }
};

struct Brush : ce::KernelObject {
    static constexpr HandleKind kHandleKind = HandleKind::Brush;
    using HandleKindOwner = Brush;
    HandleKind Tag() const override { return kHandleKind; }
    const char* Kind() const override { return "brush"; }
};

// A subclass keeps its base's tag; looking it up as itself takes the cast.
struct WidePen : Pen {
    int width = 3;
};

TEST(HandleTable, ValuesComeInOrderAndAClosedValueFindsNothingAgain) {
    HandleTable table;
    uint32_t a = table.Insert(std::make_shared<Plain>(1), 7);
    uint32_t b = table.Insert(std::make_shared<Plain>(2), 7);
    EXPECT_EQ(a, 0x1000u);
    EXPECT_EQ(b, 0x1004u);
    ASSERT_TRUE(table.Close(a));
    EXPECT_FALSE(table.Close(a));
    uint32_t c = table.Insert(std::make_shared<Plain>(3), 7);
    EXPECT_EQ(c, 0x1008u);
    EXPECT_EQ(table.Lookup(a), nullptr);
    EXPECT_EQ(table.Get<Plain>(b)->n, 2);
    EXPECT_EQ(table.Get<Plain>(c)->n, 3);
    EXPECT_EQ(table.Lookup(0), nullptr);
    EXPECT_EQ(table.Count(), 2u);
}

TEST(HandleTable, LookupsByTypeFindOnlyTheirType) {
    HandleTable table;
    uint32_t pen = table.Insert(std::make_shared<Pen>());
    uint32_t brush = table.Insert(std::make_shared<Brush>());
    uint32_t wide = table.Insert(std::make_shared<WidePen>());
    uint32_t plain = table.Insert(std::make_shared<Plain>());
    struct Case {
        uint32_t value;
        bool asPen, asBrush, asWide, asPlain;
    };
    const Case cases[] = {
        {pen, true, false, false, false},
        {brush, false, true, false, false},
        {wide, true, false, true, false},
        {plain, false, false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.Get<Pen>(c.value) != nullptr, c.asPen) << std::hex << c.value;
        EXPECT_EQ(table.Get<Brush>(c.value) != nullptr, c.asBrush) << std::hex << c.value;
        EXPECT_EQ(table.Get<WidePen>(c.value) != nullptr, c.asWide) << std::hex << c.value;
        EXPECT_EQ(table.Get<Plain>(c.value) != nullptr, c.asPlain) << std::hex << c.value;
        // A borrowed look checks the same tag and hands out the entry's own object.
        EXPECT_EQ(table.Borrow<Pen>(c.value), table.Get<Pen>(c.value).get()) << std::hex << c.value;
        EXPECT_EQ(table.Borrow<Brush>(c.value), table.Get<Brush>(c.value).get()) << std::hex << c.value;
        EXPECT_EQ(table.BorrowEntry(c.value).object, table.Lookup(c.value).get()) << std::hex << c.value;
    }
    EXPECT_EQ(table.BorrowEntry(wide).kind, HandleKind::Pen);
    EXPECT_EQ(table.BorrowEntry(plain).kind, HandleKind::Other);
    // Nothing is lent for a value never handed out, for 0, or for a closed one.
    ASSERT_TRUE(table.Close(brush));
    for (uint32_t value : {brush, 0u, plain + 4}) {
        EXPECT_EQ(table.Borrow<Brush>(value), nullptr) << std::hex << value;
        EXPECT_FALSE(table.BorrowEntry(value)) << std::hex << value;
    }
    EXPECT_EQ(table.Find(wide).kind, HandleKind::Pen);
    EXPECT_EQ(table.Find(plain).kind, HandleKind::Other);
    EXPECT_EQ(table.Get<WidePen>(wide)->width, 3);
}

// Closes in every order the generator makes, across growth: each open value finds its
// object, each closed one nothing, as a plain map says.
TEST(HandleTable, AnyOrderOfClosesKeepsEveryOtherEntryFound) {
    HandleTable table;
    std::map<uint32_t, int> model;
    std::mt19937 random(15);
    int made = 0;
    for (int step = 0; step < 20000; ++step) {
        bool close = !model.empty() && (random() % 100) < (model.size() > 1500 ? 70 : 45);
        if (close) {
            auto it = model.begin();
            std::advance(it, random() % model.size());
            ASSERT_TRUE(table.Close(it->first));
            model.erase(it);
        } else {
            ++made;
            uint32_t value = table.Insert(std::make_shared<Plain>(made), static_cast<uint32_t>(made % 3));
            ASSERT_TRUE(model.emplace(value, made).second) << "value handed out twice";
        }
        if (step % 997 == 0) {
            for (const auto& [value, n] : model) {
                auto found = table.Get<Plain>(value);
                ASSERT_TRUE(found) << std::hex << value << " lost at step " << std::dec << step;
                ASSERT_EQ(found->n, n);
            }
        }
    }
    EXPECT_EQ(table.Count(), model.size());
    for (uint32_t value = 0x1000; value < 0x1000 + 4u * static_cast<uint32_t>(made); value += 4)
        ASSERT_EQ(table.Lookup(value) != nullptr, model.count(value) == 1) << std::hex << value;
    size_t ownedByOne = 0;
    for (const auto& [value, n] : model) ownedByOne += n % 3 == 1;
    EXPECT_EQ(table.CountOwnedBy(1, {"plain"}), ownedByOne);
    table.CloseOwnedBy(1);
    EXPECT_EQ(table.Count(), model.size() - ownedByOne);
    EXPECT_EQ(table.CountOwnedBy(1, {"plain"}), 0u);
    EXPECT_EQ(table.CountOfKind("plain"), model.size() - ownedByOne);
}

// When the values come round they skip 0 and go on from 4, and entries open from before
// keep their objects among the new ones while closes break up runs of neighbouring slots.
TEST(HandleTable, ValuesComeRoundPastZeroAndOpenEntriesStayFound) {
    HandleTable table(0xFFFFF000u);
    std::map<uint32_t, int> model;
    std::mt19937 random(3);
    int made = 0;
    auto insert = [&] {
        ++made;
        uint32_t value = table.Insert(std::make_shared<Plain>(made));
        EXPECT_NE(value, 0u);
        EXPECT_EQ(value % 4, 0u);
        EXPECT_TRUE(model.emplace(value, made).second) << std::hex << value << " handed out while open";
        return value;
    };
    auto lowest = [&] { return model.begin()->first; };
    // Old entries that stay open through the wrap, among ones that close.
    for (int i = 0; i < 0x400; ++i) insert();
    for (auto it = model.begin(); it != model.end();) {
        if (random() % 3 == 0) {
            ASSERT_TRUE(table.Close(it->first));
            it = model.erase(it);
        } else {
            ++it;
        }
    }
    EXPECT_EQ(insert(), 4u);  // past 0, and it stays open
    for (int i = 0; i < 6000; ++i) {
        uint32_t value = insert();
        if (random() % 4 != 0) {
            ASSERT_TRUE(table.Close(value));
            model.erase(value);
        }
    }
    EXPECT_EQ(lowest(), 4u);
    EXPECT_GE(model.rbegin()->first, 0xFFFFF000u);  // some from before the wrap are still open
    for (const auto& [value, n] : model) {
        auto found = table.Get<Plain>(value);
        ASSERT_TRUE(found) << std::hex << value;
        EXPECT_EQ(found->n, n);
    }
    EXPECT_EQ(table.Count(), model.size());
    EXPECT_EQ(table.Lookup(0), nullptr);
}

TEST(HandleTable, MadeObjectsReuseTheStorageOfTheirPredecessors) {
    HandleTable table;
    std::vector<const void*> first;
    for (int round = 0; round < 3; ++round) {
        std::vector<uint32_t> values;
        std::vector<const void*> places;
        for (int i = 0; i < 8; ++i) {
            auto object = table.Make<Plain>(i);
            places.push_back(object.get());
            values.push_back(table.Insert(std::move(object)));
        }
        for (uint32_t value : values) ASSERT_TRUE(table.Close(value));
        std::sort(places.begin(), places.end());
        if (round == 0)
            first = places;
        else
            EXPECT_EQ(places, first) << "round " << round;
    }
}

// Several threads at once, each with its own objects (run under ThreadSanitizer too).
TEST(HandleTable, ThreadsInsertLookUpAndCloseAtOnce) {
    HandleTable table;
    uint32_t shared = table.Insert(std::make_shared<Plain>(-1));
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                uint32_t value = table.Insert(table.Make<Plain>(t * 100000 + i));
                auto found = table.Get<Plain>(value);
                if (!found || found->n != t * 100000 + i) ++failures[t];
                if (!table.Get<Plain>(shared)) ++failures[t];
                if (!table.Close(value)) ++failures[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
    EXPECT_EQ(table.Count(), 1u);
}

}  // namespace
