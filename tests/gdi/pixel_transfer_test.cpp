// The copying loop against a plain pixel-by-pixel reading of its rule: for every shape of
// transfer (one to one, whole-number shrinks, odd stretches, mirrors, sources hanging off
// their surface, clip regions of several pieces) the same pixels change, to the same
// colours, and the framebuffer counters agree.
#include "platform/gdi/pixel_transfer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/graphics.h"
#include "platform/kernel/device.h"
#include "tests/support/device_fixture.h"

namespace {

using ce::Bitmap;
using ce::Transfer;

constexpr uint32_t kKey = 0xFF00FF;

uint32_t Combine(uint32_t rop, uint32_t s, uint32_t d) {
    switch (rop) {
        case SRCCOPY:
            return s;
        case SRCINVERT:
            return s ^ d;
        case SRCAND:
            return s & d;
        default:
            return 0;
    }
}

struct Counted {
    uint64_t read = 0, written = 0;
};

// The rule, one destination pixel at a time.
Counted Reference(Bitmap& out, const ce::Region& clip, POINT origin, const Bitmap& in, POINT sourceOrigin,
                  Transfer t) {
    bool flipX = false, flipY = false;
    if (t.width < 0) t.x += t.width, t.width = -t.width, flipX = !flipX;
    if (t.height < 0) t.y += t.height, t.height = -t.height, flipY = !flipY;
    if (t.sw < 0) t.sx += t.sw, t.sw = -t.sw, flipX = !flipX;
    if (t.sh < 0) t.sy += t.sh, t.sh = -t.sh, flipY = !flipY;
    Counted c;
    std::vector<uint32_t> before = in.Pixels();
    for (int j = 0; j < t.height; ++j) {
        for (int i = 0; i < t.width; ++i) {
            int px = t.x + origin.x + i, py = t.y + origin.y + j;
            if (!ce::RegionContains(clip, px, py)) continue;
            int ii = flipX ? t.width - 1 - i : i, jj = flipY ? t.height - 1 - j : j;
            int sx = t.sx + sourceOrigin.x + static_cast<int>(static_cast<int64_t>(ii) * t.sw / t.width);
            int sy = t.sy + sourceOrigin.y + static_cast<int>(static_cast<int64_t>(jj) * t.sh / t.height);
            if (sx < 0 || sy < 0 || sx >= in.Width() || sy >= in.Height()) continue;
            uint32_t s = before[static_cast<size_t>(sy) * in.Width() + sx];
            ++c.read;
            if (t.transparent && s == *t.transparent) continue;
            if (t.rop != SRCCOPY) ++c.read;  // the destination
            out.Set(px, py, Combine(t.rop, s, out.At(px, py)));
            ++c.written;
        }
    }
    return c;
}

void Paint(Bitmap& b, uint32_t seed) {
    std::mt19937 random(seed);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) b.Set(x, y, random() % 4 == 0 ? kKey : random() & 0xFFFFFF);
}

struct Case {
    const char* name;
    int x, y, width, height, sx, sy, sw, sh;
    uint32_t rop;
    bool transparent;
    bool twoPieceClip;
};

class PixelTransferTest : public ce::testing::DeviceTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PixelTransferTest, ChangesWhatThePlainRuleChanges) {
    const Case& c = GetParam();
    Bitmap source(37, 29, 24), fast(60, 50, 24), slow(60, 50, 24);
    Paint(source, 1);
    Paint(fast, 2);
    Paint(slow, 2);
    ce::Region clip{RECT{0, 0, 60, 50}};
    if (c.twoPieceClip) {
        clip = ce::Region{};
        clip.push_back(RECT{3, 2, 30, 48});
        clip.push_back(RECT{35, 10, 58, 40});
    }
    const POINT origin{2, 1}, sourceOrigin{-3, 2};
    Transfer t{c.x, c.y, c.width, c.height, c.sx, c.sy, c.sw, c.sh, c.rop, std::nullopt, std::nullopt};
    if (c.transparent) t.transparent = kKey;

    ce::DrawTarget target;
    target.surface = &fast;
    target.screen = true;
    target.origin = origin;
    target.clip = clip;
    ce::TransferSource from;
    from.surface = &source;
    from.screen = true;
    from.origin = sourceOrigin;
    ce::Graphics& g = device().Graphics();
    g.ResetCounters();
    ce::RunTransfer(g, target, from, t);
    Counted expected = Reference(slow, clip, origin, source, sourceOrigin, t);

    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(fast.At(x, y), slow.At(x, y)) << c.name << " at " << x << "," << y;
    EXPECT_EQ(g.Counters().bytesWritten, expected.written * 3) << c.name;
    EXPECT_EQ(g.Counters().bytesRead, expected.read * 3) << c.name;
}

const Case kCases[] = {
    {"one to one", 4, 3, 20, 16, 5, 4, 20, 16, SRCCOPY, false, false},
    {"one to one keyed", 4, 3, 20, 16, 5, 4, 20, 16, SRCCOPY, true, false},
    // Plain rows of the short lengths a cursor copies, each copied in overlapping pieces.
    {"one to one three wide", 4, 3, 3, 9, 5, 4, 3, 9, SRCCOPY, false, false},
    {"one to one six wide", 4, 3, 6, 9, 5, 4, 6, 9, SRCCOPY, false, false},
    {"one to one ten wide", 4, 3, 10, 16, 5, 4, 10, 16, SRCCOPY, false, false},
    {"one to one sixteen wide", 4, 3, 16, 9, 5, 4, 16, 9, SRCCOPY, false, false},
    {"one to one seventeen wide", 4, 3, 17, 9, 5, 4, 17, 9, SRCCOPY, false, false},
    {"halved keyed", 4, 3, 10, 8, 0, 0, 20, 16, SRCCOPY, true, false},
    // Keyed rows of every length around the four-pixel groups, and rows ending the source.
    {"one to one keyed three wide", 4, 3, 3, 9, 5, 4, 3, 9, SRCCOPY, true, false},
    {"one to one keyed five wide", 4, 3, 5, 9, 5, 4, 5, 9, SRCCOPY, true, true},
    {"one to one keyed to the last pixel", 4, 3, 12, 9, 28, 18, 12, 9, SRCCOPY, true, false},
    {"halved keyed nine wide", 4, 3, 9, 8, 1, 0, 18, 16, SRCCOPY, true, true},
    {"halved keyed to the last pixel", 4, 3, 18, 13, 5, 2, 36, 26, SRCCOPY, true, false},
    {"thirds", 1, 1, 9, 7, 2, 2, 27, 21, SRCCOPY, false, true},
    {"odd stretch", 0, 0, 50, 40, 1, 1, 17, 13, SRCCOPY, false, true},
    {"odd shrink keyed", 5, 6, 13, 11, 0, 0, 31, 25, SRCCOPY, true, true},
    {"source off the left and top", 2, 2, 30, 30, -8, -6, 30, 30, SRCCOPY, false, false},
    {"halved off the left", 2, 2, 20, 12, -9, 0, 40, 24, SRCCOPY, true, true},
    {"halved off the right", 2, 2, 15, 10, 21, 0, 30, 20, SRCCOPY, false, false},
    {"source off the right and bottom", 2, 2, 30, 30, 20, 15, 30, 30, SRCCOPY, false, true},
    {"mirrored across", 40, 3, -20, 16, 5, 4, 20, 16, SRCCOPY, false, false},
    {"mirrored source keyed", 4, 3, 20, 16, 25, 4, -20, 16, SRCCOPY, true, true},
    {"upside down halved", 4, 30, 10, -8, 0, 0, 20, 16, SRCCOPY, false, false},
    {"mirrored off the surface", 4, 3, 25, 20, 30, 20, -25, -20, SRCCOPY, true, true},
    {"destination hanging off", -5, -4, 30, 30, 0, 0, 30, 30, SRCCOPY, false, false},
    {"xor one to one", 4, 3, 20, 16, 5, 4, 20, 16, SRCINVERT, false, true},
    {"and stretched", 4, 3, 33, 21, 1, 2, 20, 16, SRCAND, false, false},
    {"nothing on the source", 4, 3, 20, 16, 60, 60, 20, 16, SRCCOPY, false, false},
};

INSTANTIATE_TEST_SUITE_P(Shapes, PixelTransferTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace

namespace {

// Each row test runs on both of the device's row paths: groups of four pixels, and groups of
// eight where the host has 256-bit instructions (Graphics::WideCopies).
class KeyedRowTest : public ce::testing::DeviceTest, public ::testing::WithParamInterface<bool> {
protected:
    // The device's graphics set to the path under test; false where the host lacks it.
    bool OnPath(ce::Graphics& g) { return g.UseWideCopies(GetParam()) == GetParam(); }
};

// Runs `t` from `source` onto `fast` through the device's own transfer and onto `slow` by
// the plain rule, both framed by `clip`; every pixel and both counters must agree.
void ExpectAsTheRule(ce::Graphics& g, Bitmap& fast, Bitmap& slow, const ce::Region& clip, const Bitmap& source,
                     bool sourceOnScreen, const Transfer& t) {
    ce::TransferTarget target{&fast, true, POINT{}, {clip.begin(), clip.size()}};
    ce::TransferSource from{&source, sourceOnScreen, POINT{}};
    g.ResetCounters();
    ce::RunTransfer(g, target, from, t);
    Counted expected = Reference(slow, clip, POINT{}, source, POINT{}, t);
    for (int y = 0; y < fast.Height(); ++y)
        for (int x = 0; x < fast.Width(); ++x)
            ASSERT_EQ(fast.At(x, y), slow.At(x, y)) << x << "," << y;
    ASSERT_EQ(g.Counters().bytesWritten, expected.written * 3);
    ASSERT_EQ(g.Counters().bytesRead, sourceOnScreen ? expected.read * 3 : 0u);
}

// Keyed rows of every width up to 40, one to one and halved, with the key under each
// destination pixel in turn, under none and under all: the rows go four or eight pixels at a
// time and end with a group that overlaps the one before, which must leave keyed pixels as
// they were and count each written pixel once. The source ends on the last pixel the rows
// read and the destination carries a frame around the copy, so nothing past either end may
// be touched.
TEST_P(KeyedRowTest, EveryWidthKeepsTheKeyedPixelsAndCountsEachWrittenPixelOnce) {
    ce::Graphics& g = device().Graphics();
    if (!OnPath(g)) GTEST_SKIP() << "the host has no 256-bit instructions";
    constexpr int kRows = 3;
    for (int step = 1; step <= 2; ++step) {
        for (int n = 1; n <= 40; ++n) {
            for (int keyAt = -2; keyAt < n; ++keyAt) {  // -2: every pixel keyed, -1: none
                SCOPED_TRACE(testing::Message()
                             << "step " << step << ", width " << n << ", key at " << keyAt);
                Bitmap source((n - 1) * step + 1, (kRows - 1) * step + 1, 24);
                std::mt19937 random(static_cast<uint32_t>(n * 100 + keyAt + step * 7));
                for (int y = 0; y < source.Height(); ++y)
                    for (int x = 0; x < source.Width(); ++x) {
                        const bool read = x % step == 0 && y % step == 0;
                        const bool keyed = keyAt == -2 || x / step == keyAt;
                        source.Set(x, y, read && keyed ? kKey : (random() & 0xFFFFFF) | 0x010000);
                    }
                Bitmap fast(n + 6, kRows + 2, 24), slow(n + 6, kRows + 2, 24);
                Paint(fast, 9);
                Paint(slow, 9);
                const ce::Region clip{RECT{0, 0, n + 6, kRows + 2}};
                const Transfer t{1, 1, n, kRows, 0, 0, n * step, kRows * step, SRCCOPY, kKey, std::nullopt};
                ExpectAsTheRule(g, fast, slow, clip, source, true, t);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

// Plain rows of every width up to 40 land inside their frame, whole.
TEST_P(KeyedRowTest, PlainRowsOfEveryWidthCopyWholeAndNoFurther) {
    ce::Graphics& g = device().Graphics();
    if (!OnPath(g)) GTEST_SKIP() << "the host has no 256-bit instructions";
    for (int step = 1; step <= 2; ++step) {
        for (int n = 1; n <= 40; ++n) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", width " << n);
            Bitmap source((n - 1) * step + 1, 4 * step - step + 1, 24);
            Paint(source, static_cast<uint32_t>(n));
            Bitmap fast(n + 6, 6, 24), slow(n + 6, 6, 24);
            Paint(fast, 3);
            Paint(slow, 3);
            const ce::Region clip{RECT{0, 0, n + 6, 6}};
            const Transfer t{2, 1, n, 4, 0, 0, n * step, 4 * step, SRCCOPY, std::nullopt, std::nullopt};
            ExpectAsTheRule(g, fast, slow, clip, source, false, t);  // a memory bitmap: nothing read
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, KeyedRowTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "EightPixelGroups" : "FourPixelGroups");
                         });

}  // namespace
