// Copying pixels: BitBlt, StretchBlt and TransparentImage between memory contexts and the
// screen, clipping to both surfaces, single pixels, and what the framebuffer counts.
#include "tests/gdi/gdi_fixture.h"
#include "tests/support/last_error.h"

namespace {

using gdi_test::GdiTest;
using gdi_test::kBlack;
using gdi_test::kBlue;
using gdi_test::kGreen;
using gdi_test::kMagenta;
using gdi_test::kRed;
using gdi_test::kWhite;

// A 4 x 4 source whose pixels all differ, with magenta at (1, 1) and (2, 3).
COLORREF SourceColour(int x, int y) {
    if ((x == 1 && y == 1) || (x == 2 && y == 3)) return kMagenta;
    return RGB(10 + x * 40, 20 + y * 40, 0x30);
}

class BlitTest : public GdiTest {
protected:
    void SetUp() override {
        GdiTest::SetUp();
        src = CreateCompatibleDC(nullptr);
        HDC screen = GetDC(nullptr);
        srcBitmap = CreateCompatibleBitmap(screen, 4, 4);
        ReleaseDC(nullptr, screen);
        oldSrc = SelectObject(src, srcBitmap);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(SetPixel(src, x, y, SourceColour(x, y)), SourceColour(x, y));
    }
    void TearDown() override {
        SelectObject(src, oldSrc);
        DeleteDC(src);
        DeleteObject(srcBitmap);
        GdiTest::TearDown();
    }
    HDC src{};
    HBITMAP srcBitmap{};
    HGDIOBJ oldSrc{};
};

struct StretchCase {
    const char* name;
    int width, height;  // drawn from the whole 4 x 4 source
    bool transparent;   // TransparentImage with magenta, else StretchBlt
    bool bitmapSource;  // TransparentImage given the bitmap rather than the context
};

class StretchTest : public BlitTest, public ::testing::WithParamInterface<StretchCase> {};

// Every destination pixel takes the source pixel at floor(i × sourceSize / drawnSize); with a
// transparent colour, pixels of that colour leave the green background.
TEST_P(StretchTest, EachPixelTakesTheNearestSourcePixel) {
    const StretchCase& c = GetParam();
    HBITMAP dstBitmap;
    HDC dst = MemoryFilled(8, 8, kGreen, &dstBitmap);
    BOOL ok = c.transparent
                  ? TransparentImage(dst, 0, 0, c.width, c.height,
                                     c.bitmapSource ? HANDLE(srcBitmap) : HANDLE(src), 0, 0, 4, 4, kMagenta)
                  : StretchBlt(dst, 0, 0, c.width, c.height, src, 0, 0, 4, 4, SRCCOPY);
    ASSERT_TRUE(ok);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            COLORREF want = kGreen;
            if (x < c.width && y < c.height) {
                COLORREF s = SourceColour(x * 4 / c.width, y * 4 / c.height);
                want = c.transparent && s == kMagenta ? kGreen : s;
            }
            ASSERT_EQ(GetPixel(dst, x, y), want) << c.name << " at " << x << "," << y;
        }
    DeleteDC(dst);
    DeleteObject(dstBitmap);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StretchTest,
                         ::testing::Values(StretchCase{"same size", 4, 4, false, false},
                                           StretchCase{"half", 2, 2, false, false},
                                           StretchCase{"double", 8, 8, false, false},
                                           StretchCase{"wide and short", 8, 2, false, false},
                                           StretchCase{"transparent same size", 4, 4, true, false},
                                           StretchCase{"transparent half", 2, 2, true, false},
                                           StretchCase{"transparent double", 8, 8, true, false},
                                           StretchCase{"transparent from the bitmap", 8, 8, true, true}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (auto& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

// Drawn from a negative x, the part left of the surface is cut off and the rest keeps the
// pixels it would have had: enlarged and shrunk alike.
TEST_F(BlitTest, StretchBltFromANegativeXIsCutOffAtTheLeftEdge) {
    struct Case {
        int x, width, height;
    } cases[] = {{-2, 8, 8}, {-3, 8, 4}, {-1, 2, 2}, {-4, 12, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        HBITMAP dstBitmap;
        HDC dst = MemoryFilled(8, 8, kGreen, &dstBitmap);
        ASSERT_TRUE(StretchBlt(dst, c.x, 0, c.width, c.height, src, 0, 0, 4, 4, SRCCOPY));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                int i = x - c.x;
                COLORREF want =
                    i < c.width && y < c.height ? SourceColour(i * 4 / c.width, y * 4 / c.height) : kGreen;
                ASSERT_EQ(GetPixel(dst, x, y), want) << x << "," << y;
            }
        DeleteDC(dst);
        DeleteObject(dstBitmap);
    }
}

TEST_F(BlitTest, StretchBltMirrorsForANegativeWidth) {
    HBITMAP b;
    HDC dst = MemoryFilled(4, 1, kGreen, &b);
    ASSERT_TRUE(StretchBlt(dst, 4, 0, -4, 1, src, 0, 0, 4, 1, SRCCOPY));  // covers 0..3
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dst, x, 0), SourceColour(3 - x, 0));
    EXPECT_EQ(SetStretchBltMode(dst, COLORONCOLOR), BLACKONWHITE);
    EXPECT_EQ(GetStretchBltMode(dst), COLORONCOLOR);
    EXPECT_EQ(SetStretchBltMode(dst, 99), 0);
    DeleteDC(dst);
    DeleteObject(b);
}

TEST_F(BlitTest, TransparentImageRefusesEmptyOrMirroredSizesAndBadSources) {
    HDC screen = GetDC(nullptr);
    EXPECT_FALSE(TransparentImage(screen, 0, 0, 0, 4, HANDLE(src), 0, 0, 4, 4, kMagenta));
    EXPECT_FALSE(TransparentImage(screen, 0, 0, 4, 4, HANDLE(src), 0, 0, -4, 4, kMagenta));
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(TransparentImage(screen, 0, 0, 4, 4, HANDLE(0x7770u), 0, 0, 4, 4, kMagenta));
    // TransparentBlt is the same call.
    ASSERT_TRUE(TransparentBlt(screen, 5, 5, 4, 4, src, 0, 0, 4, 4, kMagenta));
    EXPECT_EQ(Pixel(5, 5), SourceColour(0, 0));
    EXPECT_EQ(Pixel(6, 6), ce::kDesktopColour);  // magenta skipped
    ReleaseDC(nullptr, screen);
}

// Only the part of the copy inside the destination surface lands; source pixels outside
// their surface leave the destination as it was.
TEST_F(BlitTest, BlitsAreClippedToBothSurfaces) {
    HDC screen = GetDC(nullptr);
    SIZE s = ce::probe::ScreenSize();
    ASSERT_TRUE(BitBlt(screen, -2, -2, 4, 4, src, 0, 0, SRCCOPY));
    ASSERT_TRUE(BitBlt(screen, s.cx - 2, s.cy - 2, 4, 4, src, 0, 0, SRCCOPY));
    EXPECT_EQ(ce::probe::ScreenCounters().bytesWritten, 2u * 4 * 3);
    EXPECT_EQ(Pixel(0, 0), SourceColour(2, 2));
    EXPECT_EQ(Pixel(1, 1), SourceColour(3, 3));
    EXPECT_EQ(Pixel(2, 2), ce::kDesktopColour);
    EXPECT_EQ(Pixel(s.cx - 2, s.cy - 2), SourceColour(0, 0));
    EXPECT_EQ(Pixel(s.cx - 1, s.cy - 1), SourceColour(1, 1));
    EXPECT_EQ(Pixel(s.cx - 3, s.cy - 3), ce::kDesktopColour);

    // Reading across the screen's top-left corner: the part off the screen stays green.
    HBITMAP b;
    HDC dst = MemoryFilled(4, 4, kGreen, &b);
    ASSERT_TRUE(BitBlt(dst, 0, 0, 4, 4, screen, -2, -2, SRCCOPY));
    EXPECT_EQ(GetPixel(dst, 1, 1), kGreen);
    EXPECT_EQ(GetPixel(dst, 3, 1), kGreen);
    EXPECT_EQ(GetPixel(dst, 2, 2), SourceColour(2, 2));
    EXPECT_EQ(GetPixel(dst, 3, 3), SourceColour(3, 3));
    EXPECT_EQ(ce::probe::ScreenCounters().bytesRead, 4u * 3);
    // A copy within one surface reads what was there before it.
    ASSERT_TRUE(BitBlt(dst, 1, 0, 3, 4, dst, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dst, 3, 2), SourceColour(2, 2));
    EXPECT_EQ(GetPixel(dst, 3, 3), SourceColour(2, 3));
    EXPECT_EQ(GetPixel(dst, 1, 3), kGreen);
    DeleteDC(dst);
    DeleteObject(b);
    ReleaseDC(nullptr, screen);
}

TEST_F(BlitTest, AMemoryAreaRoundTripsThroughTheScreen) {
    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(BitBlt(screen, 100, 200, 4, 4, src, 0, 0, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(Pixel(100 + x, 200 + y), SourceColour(x, y));
    HBITMAP b;
    HDC back = MemoryFilled(4, 4, kBlack, &b);
    ASSERT_TRUE(BitBlt(back, 0, 0, 4, 4, screen, 100, 200, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(GetPixel(back, x, y), SourceColour(x, y));
    DeleteDC(back);
    DeleteObject(b);
    ReleaseDC(nullptr, screen);
}

TEST_F(BlitTest, PixelsOutsideTheSurfaceAreInvalid) {
    SIZE s = ce::probe::ScreenSize();
    HDC screen = GetDC(nullptr);
    const POINT outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {100000, 0}};
    for (POINT p : outside) {
        EXPECT_EQ(GetPixel(src, p.x, p.y), CLR_INVALID) << p.x << "," << p.y;
        EXPECT_EQ(SetPixel(src, p.x, p.y, kRed), CLR_INVALID) << p.x << "," << p.y;
    }
    // The whole screen's context may touch all of the screen and nothing beyond it.
    const POINT offScreen[] = {{-1, 0}, {0, -1}, {s.cx, 0}, {0, s.cy}, {s.cx, s.cy}};
    for (POINT p : offScreen) {
        EXPECT_EQ(GetPixel(screen, p.x, p.y), CLR_INVALID) << p.x << "," << p.y;
        EXPECT_EQ(SetPixel(screen, p.x, p.y, kRed), CLR_INVALID) << p.x << "," << p.y;
    }
    EXPECT_EQ(GetPixel(screen, s.cx - 1, s.cy - 1), ce::kDesktopColour);
    EXPECT_EQ(GetPixel(screen, 0, 0), ce::kDesktopColour);
    EXPECT_EQ(GetPixel(HDC(0x5550u), 0, 0), CLR_INVALID);
    ReleaseDC(nullptr, screen);
}

struct RopCase {
    DWORD rop;
    COLORREF want;  // destination 0x0F0F0F (as RGB), source RGB(0xF0, 0x0F, 0x33), brush blue
};

class RopTest : public GdiTest, public ::testing::WithParamInterface<RopCase> {};

TEST_P(RopTest, CombinesSourceDestinationAndBrush) {
    HBITMAP a, b;
    HDC dst = MemoryFilled(1, 1, RGB(0x0F, 0x0F, 0x0F), &a);
    HDC s = MemoryFilled(1, 1, RGB(0xF0, 0x0F, 0x33), &b);
    HBRUSH blue = CreateSolidBrush(kBlue);
    HGDIOBJ old = SelectObject(dst, blue);
    ASSERT_TRUE(BitBlt(dst, 0, 0, 1, 1, s, 0, 0, GetParam().rop));
    EXPECT_EQ(GetPixel(dst, 0, 0), GetParam().want);
    SelectObject(dst, old);
    DeleteObject(blue);
    DeleteDC(dst);
    DeleteDC(s);
    DeleteObject(a);
    DeleteObject(b);
}

INSTANTIATE_TEST_SUITE_P(
    Rops, RopTest,
    ::testing::Values(RopCase{SRCCOPY, RGB(0xF0, 0x0F, 0x33)}, RopCase{SRCPAINT, RGB(0xFF, 0x0F, 0x3F)},
                      RopCase{SRCAND, RGB(0x00, 0x0F, 0x03)}, RopCase{SRCINVERT, RGB(0xFF, 0x00, 0x3C)},
                      RopCase{NOTSRCCOPY, RGB(0x0F, 0xF0, 0xCC)}, RopCase{DSTINVERT, RGB(0xF0, 0xF0, 0xF0)},
                      RopCase{PATCOPY, kBlue}, RopCase{BLACKNESS, kBlack}, RopCase{WHITENESS, kWhite}));

TEST_F(BlitTest, UnknownRasterOperationsAndMissingSourcesFail) {
    HDC screen = GetDC(nullptr);
    EXPECT_FALSE(BitBlt(screen, 0, 0, 4, 4, src, 0, 0, 0x00AA0029));
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(BitBlt(screen, 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(HDC(0x5550u), 0, 0, 4, 4, src, 0, 0, SRCCOPY));
    EXPECT_TRUE(PatBlt(screen, 0, 0, 2, 2, BLACKNESS));  // no source needed
    EXPECT_EQ(Pixel(1, 1), kBlack);
    EXPECT_FALSE(PatBlt(screen, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(ce::probe::ScreenCounters().bytesWritten, 4u * 3);
    ReleaseDC(nullptr, screen);
}

// What the software cursor costs: restore a 10 x 16 cell, save the next one, read two probe
// pixels, paint the image over it.
TEST_F(BlitTest, TheFramebufferCountsThreeBytesForEachPixelTouched) {
    HDC screen = GetDC(nullptr);
    HBITMAP saveBitmap;
    HDC save = MemoryFilled(10, 16, kBlack, &saveBitmap);
    ASSERT_EQ(ce::probe::ScreenCounters().bytesWritten, 0u);  // memory drawing is not counted
    ASSERT_TRUE(BitBlt(screen, 30, 40, 10, 16, save, 0, 0, SRCCOPY));
    EXPECT_EQ(ce::probe::ScreenCounters().bytesWritten, 10u * 16 * 3);
    EXPECT_EQ(ce::probe::ScreenCounters().bytesRead, 0u);
    ASSERT_TRUE(BitBlt(save, 0, 0, 10, 16, screen, 50, 60, SRCCOPY));
    GetPixel(screen, 57, 63);
    GetPixel(screen, 53, 73);
    EXPECT_EQ(ce::probe::ScreenCounters().bytesRead, (10u * 16 + 2) * 3);
    ce::probe::ResetScreenCounters();
    // The 4 x 4 source drawn at 10 x 16: 2 of its 16 pixels are transparent, and each source
    // pixel covers a block of the destination.
    ASSERT_TRUE(TransparentImage(screen, 50, 60, 10, 16, HANDLE(src), 0, 0, 4, 4, kMagenta));
    int painted = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 10; ++x) painted += SourceColour(x * 4 / 10, y * 4 / 16) != kMagenta;
    EXPECT_EQ(ce::probe::ScreenCounters().bytesWritten, static_cast<uint64_t>(painted) * 3);
    EXPECT_EQ(ce::probe::ScreenCounters().bytesRead, 0u);
    // A raster operation that reads the destination reads the framebuffer too.
    ce::probe::ResetScreenCounters();
    ASSERT_TRUE(BitBlt(screen, 0, 0, 2, 2, nullptr, 0, 0, DSTINVERT));
    EXPECT_EQ(ce::probe::ScreenCounters().bytesRead, 12u);
    EXPECT_EQ(ce::probe::ScreenCounters().bytesWritten, 12u);
    DeleteDC(save);
    DeleteObject(saveBitmap);
    ReleaseDC(nullptr, screen);
}

// A copy hanging off any edge or corner of the screen lands only its part on the screen,
// reads back only that part, and the framebuffer counts exactly those pixels; a copy that
// misses the screen touches nothing and still succeeds.
TEST_F(GdiTest, CopiesAtEveryScreenEdgeTouchOnlyTheScreen) {
    const SIZE s = ce::probe::ScreenSize();
    constexpr int kW = 6, kH = 5;
    auto colour = [](int i, int j) { return RGB(30 + i * 30, 40 + j * 30, 0x55); };
    HBITMAP sourceBitmap, backBitmap;
    HDC source = MemoryFilled(kW, kH, kBlack, &sourceBitmap);
    for (int j = 0; j < kH; ++j)
        for (int i = 0; i < kW; ++i) ASSERT_EQ(SetPixel(source, i, j, colour(i, j)), colour(i, j));
    HDC back = MemoryFilled(kW, kH, kGreen, &backBitmap);
    HDC screen = GetDC(nullptr);
    const int xs[] = {-kW, -3, 100, static_cast<int>(s.cx) - 3, static_cast<int>(s.cx)};
    const int ys[] = {-kH, -2, 150, static_cast<int>(s.cy) - 2, static_cast<int>(s.cy)};
    for (int x : xs) {
        for (int y : ys) {
            SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
            auto onScreen = [&](int px, int py) { return px >= 0 && py >= 0 && px < s.cx && py < s.cy; };
            uint64_t visible = 0;
            for (int j = 0; j < kH; ++j)
                for (int i = 0; i < kW; ++i) visible += onScreen(x + i, y + j);
            ce::probe::ResetScreenCounters();
            ASSERT_TRUE(BitBlt(screen, x, y, kW, kH, source, 0, 0, SRCCOPY));
            EXPECT_EQ(ce::probe::ScreenCounters().bytesWritten, visible * 3);
            EXPECT_EQ(ce::probe::ScreenCounters().bytesRead, 0u);
            for (int j = -1; j <= kH; ++j)
                for (int i = -1; i <= kW; ++i) {
                    if (!onScreen(x + i, y + j)) continue;
                    const bool inside = i >= 0 && j >= 0 && i < kW && j < kH;
                    ASSERT_EQ(Pixel(x + i, y + j), inside ? colour(i, j) : ce::kDesktopColour)
                        << i << "," << j;
                }
            // Read back: what lies off the screen leaves the memory bitmap's green.
            RECT all{0, 0, kW, kH};
            HBRUSH green = CreateSolidBrush(kGreen);
            FillRect(back, &all, green);
            DeleteObject(green);
            ce::probe::ResetScreenCounters();
            ASSERT_TRUE(BitBlt(back, 0, 0, kW, kH, screen, x, y, SRCCOPY));
            EXPECT_EQ(ce::probe::ScreenCounters().bytesRead, visible * 3);
            EXPECT_EQ(ce::probe::ScreenCounters().bytesWritten, 0u);
            for (int j = 0; j < kH; ++j)
                for (int i = 0; i < kW; ++i)
                    ASSERT_EQ(GetPixel(back, i, j), onScreen(x + i, y + j) ? colour(i, j) : kGreen)
                        << i << "," << j;
            // Put the desktop back for the next place.
            HBRUSH desktop = CreateSolidBrush(ce::kDesktopColour);
            RECT area{x, y, x + kW, y + kH};
            FillRect(screen, &area, desktop);
            DeleteObject(desktop);
        }
    }
    ReleaseDC(nullptr, screen);
    DeleteDC(source);
    DeleteDC(back);
    DeleteObject(sourceBitmap);
    DeleteObject(backBitmap);
}

// A cursor-like image, halved with a transparent colour, at every edge of the screen: the
// keyed pixels and everything off the screen stay, and only the pixels painted are counted.
TEST_F(GdiTest, AHalvedTransparentImageAtEveryScreenEdgePaintsOnlyItsVisiblePart) {
    const SIZE s = ce::probe::ScreenSize();
    constexpr int kW = 10, kH = 8;  // drawn from 20 x 16
    auto source = [](int i, int j) {
        return (i + 2 * j) % 3 == 0 ? kMagenta : RGB(20 + i * 10, 30 + j * 10, 0x77);
    };
    HBITMAP stripBitmap;
    HDC strip = MemoryFilled(2 * kW, 2 * kH, kBlack, &stripBitmap);
    for (int j = 0; j < 2 * kH; ++j)
        for (int i = 0; i < 2 * kW; ++i) ASSERT_EQ(SetPixel(strip, i, j, source(i, j)), source(i, j));
    HDC screen = GetDC(nullptr);
    const int xs[] = {
        -kW, -7, -1, 60, static_cast<int>(s.cx) - 9, static_cast<int>(s.cx) - 3, static_cast<int>(s.cx)};
    const int ys[] = {-kH, -5, 70, static_cast<int>(s.cy) - 1, static_cast<int>(s.cy)};
    for (int x : xs) {
        for (int y : ys) {
            SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
            auto onScreen = [&](int px, int py) { return px >= 0 && py >= 0 && px < s.cx && py < s.cy; };
            uint64_t painted = 0;
            for (int j = 0; j < kH; ++j)
                for (int i = 0; i < kW; ++i)
                    painted += onScreen(x + i, y + j) && source(2 * i, 2 * j) != kMagenta;
            ce::probe::ResetScreenCounters();
            ASSERT_TRUE(TransparentImage(screen, x, y, kW, kH, strip, 0, 0, 2 * kW, 2 * kH, kMagenta));
            EXPECT_EQ(ce::probe::ScreenCounters().bytesWritten, painted * 3);
            EXPECT_EQ(ce::probe::ScreenCounters().bytesRead, 0u);
            for (int j = -1; j <= kH; ++j)
                for (int i = -1; i <= kW; ++i) {
                    if (!onScreen(x + i, y + j)) continue;
                    const bool inside = i >= 0 && j >= 0 && i < kW && j < kH;
                    const COLORREF want = inside && source(2 * i, 2 * j) != kMagenta ? source(2 * i, 2 * j)
                                                                                     : ce::kDesktopColour;
                    ASSERT_EQ(Pixel(x + i, y + j), want) << i << "," << j;
                }
            HBRUSH desktop = CreateSolidBrush(ce::kDesktopColour);
            RECT area{x, y, x + kW, y + kH};
            FillRect(screen, &area, desktop);
            DeleteObject(desktop);
        }
    }
    ReleaseDC(nullptr, screen);
    DeleteDC(strip);
    DeleteObject(stripBitmap);
}

// A window's context still copies only where its window shows (not over the window in front),
// at its client area's origin, and reads the screen from there.
TEST_F(BlitTest, AWindowContextClipsCopiesToWhereTheWindowShows) {
    HWND back = MakeAt(20, 30, 40, 30);
    HWND front = MakeAt(30, 40, 10, 10);
    Pump();
    ASSERT_EQ(Pixel(30, 40), kWhite);
    HBRUSH red = CreateSolidBrush(kRed);
    HDC frontDc = GetDC(front);
    RECT frontArea{0, 0, 10, 10};
    FillRect(frontDc, &frontArea, red);
    ReleaseDC(front, frontDc);
    HBITMAP bigBitmap;
    HDC big = MemoryFilled(40, 30, kBlue, &bigBitmap);
    HDC dc = GetDC(back);
    ce::probe::ResetScreenCounters();
    ASSERT_TRUE(BitBlt(dc, -5, -5, 40, 30, big, 0, 0, SRCCOPY));
    EXPECT_EQ(ce::probe::ScreenCounters().bytesWritten, (35u * 25 - 10 * 10) * 3);
    for (int y = 25; y < 65; ++y)
        for (int x = 15; x < 65; ++x) {
            COLORREF want = ce::kDesktopColour;
            if (x >= 30 && x < 40 && y >= 40 && y < 50)
                want = kRed;  // the window in front
            else if (x >= 20 && x < 55 && y >= 30 && y < 55)
                want = kBlue;
            else if (x >= 20 && x < 60 && y >= 30 && y < 60)
                want = kWhite;  // the rest of the window
            ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
        }
    // The same clip holds for a transparent image, and a window's context reads from its origin.
    ASSERT_TRUE(TransparentImage(dc, 8, 8, 4, 4, src, 0, 0, 4, 4, kMagenta));
    EXPECT_EQ(Pixel(30, 40), kRed);
    EXPECT_EQ(Pixel(28, 38), SourceColour(0, 0));
    EXPECT_EQ(Pixel(29, 39), SourceColour(1, 1) == kMagenta ? kBlue : SourceColour(1, 1));
    HBITMAP readBitmap;
    HDC read = MemoryFilled(4, 4, kGreen, &readBitmap);
    ce::probe::ResetScreenCounters();
    ASSERT_TRUE(BitBlt(read, 0, 0, 4, 4, dc, 8, 8, SRCCOPY));
    EXPECT_EQ(ce::probe::ScreenCounters().bytesRead, 16u * 3);
    EXPECT_EQ(GetPixel(read, 0, 0), SourceColour(0, 0));
    EXPECT_EQ(GetPixel(read, 1, 1), kBlue);
    EXPECT_EQ(GetPixel(read, 2, 2), kRed);  // the window in front shows there, and is read
    ReleaseDC(back, dc);
    DeleteDC(read);
    DeleteObject(readBitmap);
    DeleteDC(big);
    DeleteObject(bigBitmap);
    DeleteObject(red);
    DestroyWindow(front);
    DestroyWindow(back);
}

// A source that is not a context (or, for a transparent image, a bitmap) fails the copy with
// ERROR_INVALID_HANDLE whatever the destination; a bitmap is no source for BitBlt.
TEST_F(BlitTest, ACopyFromAnythingButAContextFailsForEveryDestination) {
    HWND window = MakeAt(10, 10, 30, 30);
    Pump();
    HBRUSH brush = CreateSolidBrush(kRed);
    HDC gone = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(DeleteDC(gone));
    HBITMAP memoryBitmap;
    HDC memory = MemoryFilled(8, 8, kGreen, &memoryBitmap);
    HDC screen = GetDC(nullptr);
    HDC client = GetDC(window);
    const HDC destinations[] = {screen, memory, client};
    const uint32_t sources[] = {brush.value, gone.value, 0x7770u, srcBitmap.value};
    for (HDC dst : destinations) {
        for (uint32_t source : sources) {
            SCOPED_TRACE(testing::Message() << "source " << source);
            SetLastError(0);
            EXPECT_FALSE(BitBlt(dst, 0, 0, 4, 4, HDC(source), 0, 0, SRCCOPY));
            EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
            if (source == srcBitmap.value) continue;
            SetLastError(0);
            EXPECT_FALSE(TransparentImage(dst, 0, 0, 4, 4, HANDLE(source), 0, 0, 4, 4, kMagenta));
            EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
        }
        SetLastError(0);
        EXPECT_TRUE(TransparentImage(dst, 0, 0, 4, 4, HANDLE(srcBitmap), 0, 0, 4, 4, kMagenta));
        EXPECT_LAST_ERROR(0);
    }
    EXPECT_EQ(GetPixel(memory, 0, 0), SourceColour(0, 0));
    EXPECT_EQ(GetPixel(memory, 1, 1), kGreen);
    EXPECT_EQ(Pixel(0, 0), SourceColour(0, 0));
    EXPECT_EQ(Pixel(10, 10), SourceColour(0, 0));
    ReleaseDC(window, client);
    ReleaseDC(nullptr, screen);
    DeleteDC(memory);
    DeleteObject(memoryBitmap);
    DeleteObject(brush);
    DestroyWindow(window);
}

}  // namespace
