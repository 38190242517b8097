// Painting windows on the screen: window contexts, BeginPaint with the class brush and its
// clipping, the desktop's background, and repainting what a window uncovers.
#include "tests/gdi/gdi_fixture.h"

namespace {

using gdi_test::GdiTest;
using gdi_test::Hook;
using gdi_test::kBlack;
using gdi_test::kBlue;
using gdi_test::kGreen;
using gdi_test::kPlainClass;
using gdi_test::kRed;
using gdi_test::kWhite;

// The tests change the screen through GDI calls and compare the pixels read back with the colours
// they expect. SetUp() registers two window classes that differ in their background brush, and
// Make() opens windows of these or of the fixture's plain class at known screen positions.
// Painting by the test's own windows happens while Pump() runs, so it comes between a change and
// its check, while the desktop's repainting is polled for with RunUntil. Rectangles exclude their
// right and bottom edges throughout, and many checks probe the pixel just past an edge.
constexpr const WCHAR* kRedClass = u"GdiRed";       // background: a red brush
constexpr const WCHAR* kBareClass = u"GdiNoBrush";  // no background brush

class PaintTest : public GdiTest {
protected:
    void SetUp() override {
        GdiTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = gdi_test::PlainProc;
        // The brush belongs to the class once that is registered, so no test deletes it.
        wc.hbrBackground = CreateSolidBrush(kRed);
        wc.lpszClassName = kRedClass;
        ASSERT_TRUE(RegisterClassW(&wc));
        // Registration copies the structure, so it can be reused with just the brush and the name
        // changed.
        wc.hbrBackground = nullptr;
        wc.lpszClassName = kBareClass;
        ASSERT_TRUE(RegisterClassW(&wc));
    }
    // With no parent, x and y are screen coordinates. The default style has no border, so client
    // point (0, 0) is screen point (x, y).
    static HWND Make(const WCHAR* cls, int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE) {
        return CreateWindowExW(0, cls, u"", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    }
    // True when every pixel of the screen rectangle has the colour.
    static bool All(const RECT& r, COLORREF c) {
        // With no pixels to compare the result is true, so callers must pass a rectangle that lies
        // on the screen.
        for (COLORREF p : ce::probe::ScreenPixels(r))
            if (p != c) return false;
        return true;
    }
};

TEST_F(PaintTest, TheDesktopPaintsTheWholeScreenAtBoot) {
    SIZE s = ce::probe::ScreenSize();
    EXPECT_TRUE(All(RECT{0, 0, s.cx, s.cy}, ce::kDesktopColour));
}

TEST_F(PaintTest, TheDesktopRepaintsWhatIsInvalidated) {
    HDC screen = GetDC(nullptr);
    RECT spot{10, 10, 30, 30};
    FillRect(screen, &spot, HBRUSH(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(nullptr, screen);
    // Proves the black arrived, so the desktop colour seen later can only come from a repaint.
    ASSERT_TRUE(All(spot, kBlack));
    InvalidateRect(GetDesktopWindow(), &spot, TRUE);
    EXPECT_TRUE(ce::probe::RunUntil([&] { return All(spot, ce::kDesktopColour); }, 1000));
}

TEST_F(PaintTest, BeginPaintErasesWithTheClassBrushInsideTheClientAreaOnly) {
    // A border of one pixel: the client area is inset by it.
    HWND w = Make(kRedClass, 20, 40, 50, 30, WS_POPUP | WS_BORDER | WS_VISIBLE);
    Pump();
    // The window covers x 20 to 69 and y 40 to 69. Less one pixel on each side, the client area is
    // x 21 to 68 and y 41 to 68.
    EXPECT_TRUE(All(RECT{21, 41, 69, 69}, kRed));
    EXPECT_EQ(Pixel(20, 40), ce::kDesktopColour);  // the border is not the client area
    EXPECT_EQ(Pixel(69, 69), ce::kDesktopColour);
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));  // validated
    // A system colour plus one names that colour's brush.
    HWND white = Make(kPlainClass, 100, 100, 10, 10);
    Pump();
    EXPECT_TRUE(All(RECT{100, 100, 110, 110}, kWhite));
    DestroyWindow(white);
    DestroyWindow(w);
}

TEST_F(PaintTest, APaintingContextIsConfinedToTheUpdateRectangle) {
    HWND w = Make(kRedClass, 0, 100, 60, 60);
    Pump();
    PAINTSTRUCT seen{};
    // Set after the first Pump(), so the window is already red when the hook starts to answer
    // WM_PAINT. It captures locals by reference and must not run once they are gone.
    Hook() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h != w || m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        seen = ps;
        // Far larger than the window on every side, so clipping alone decides what turns black.
        RECT everything{-100, -100, 1000, 1000};
        FillRect(dc, &everything, HBRUSH(GetStockObject(BLACK_BRUSH)));
        EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);  // outside the update rectangle
        EXPECT_EQ(GetPixel(dc, 12, 12), kBlack);
        EndPaint(h, &ps);
        return 0;
    };
    RECT part{10, 10, 20, 20};
    InvalidateRect(w, &part, TRUE);
    Pump();
    EXPECT_EQ(seen.rcPaint.left, 10);
    EXPECT_EQ(seen.rcPaint.bottom, 20);
    EXPECT_FALSE(seen.fErase);  // the class brush erased it
    // Client 10 to 20 in a window at (0, 100) is screen x 10 to 20, y 110 to 120.
    EXPECT_TRUE(All(RECT{10, 110, 20, 120}, kBlack));
    EXPECT_EQ(Pixel(9, 110), kRed);
    EXPECT_EQ(Pixel(20, 119), kRed);
    EXPECT_EQ(Pixel(0, 99), ce::kDesktopColour);
    DestroyWindow(w);
}

TEST_F(PaintTest, WithoutABrushTheProgramIsToldToErase) {
    HWND w = Make(kBareClass, 0, 0, 20, 20);
    // Empty until WM_PAINT arrives, which tells a paint that never came from one with fErase
    // false.
    std::optional<BOOL> erase;
    // Set before the first Pump(), so it catches the window's first paint.
    Hook() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h != w || m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        erase = ps.fErase;
        EndPaint(h, &ps);
        return 0;
    };
    Pump();
    ASSERT_TRUE(erase.has_value());
    EXPECT_TRUE(*erase);
    EXPECT_EQ(Pixel(5, 5), ce::kDesktopColour);  // nothing erased it
    DestroyWindow(w);
}

// A window's context draws at its client area's origin, only where the window shows: not
// outside it, not over a window in front of it, not over its children.
TEST_F(PaintTest, AWindowContextDrawsOnlyWhereTheWindowShows) {
    HWND back = Make(kPlainClass, 20, 30, 100, 50);
    HWND front = Make(kRedClass, 60, 40, 20, 20);
    HWND child = CreateWindowExW(0, kRedClass, u"", WS_CHILD | WS_VISIBLE, 0, 40, 10, 10, back, nullptr,
                                 nullptr, nullptr);
    Pump();
    ASSERT_EQ(Pixel(60, 40), kRed);
    HDC dc = GetDC(back);
    EXPECT_EQ(SetPixel(dc, 0, 0, kBlue), kBlue);
    EXPECT_EQ(Pixel(20, 30), kBlue);
    // The client area is 100 wide, so x = 100 is the first column outside it.
    EXPECT_EQ(SetPixel(dc, 100, 0, kBlue), CLR_INVALID);
    RECT everything{-50, -50, 500, 500};
    FillRect(dc, &everything, CreateSolidBrush(kGreen));
    // Everything left of the front window and above the child, which sits at client (0, 40),
    // screen (20, 70).
    EXPECT_TRUE(All(RECT{20, 30, 60, 70}, kGreen));
    EXPECT_TRUE(All(RECT{60, 40, 80, 60}, kRed));  // the window in front
    EXPECT_TRUE(All(RECT{20, 70, 30, 80}, kRed));  // the child
    EXPECT_TRUE(All(RECT{30, 70, 120, 80}, kGreen));
    EXPECT_EQ(Pixel(19, 30), ce::kDesktopColour);
    EXPECT_EQ(Pixel(120, 79), ce::kDesktopColour);
    EXPECT_EQ(Pixel(20, 80), ce::kDesktopColour);
    // The refused release leaves the context valid, so its real owner can still release it.
    EXPECT_EQ(ReleaseDC(front, dc), 0);  // another window's context
    EXPECT_EQ(ReleaseDC(back, dc), 1);
    // The whole-window context of a hidden window draws nothing.
    ShowWindow(front, SW_HIDE);
    HDC hidden = GetWindowDC(front);
    // (0, 0) is the window's own corner and would take the pixel if the window were shown.
    EXPECT_EQ(SetPixel(hidden, 0, 0, kBlack), CLR_INVALID);
    ReleaseDC(front, hidden);
    DestroyWindow(child);
    DestroyWindow(front);
    DestroyWindow(back);
}

TEST_F(PaintTest, WhatAWindowUncoversIsRepaintedBeneath) {
    HWND back = Make(kPlainClass, 0, 0, 100, 100);
    HWND front = Make(kRedClass, 20, 20, 30, 30);
    Pump();
    ASSERT_TRUE(All(RECT{20, 20, 50, 50}, kRed));
    ASSERT_EQ(Pixel(10, 10), kWhite);
    // Painting the window behind leaves the one in front alone.
    InvalidateRect(back, nullptr, TRUE);
    Pump();
    EXPECT_TRUE(All(RECT{20, 20, 50, 50}, kRed));
    ShowWindow(front, SW_HIDE);
    Pump();
    EXPECT_TRUE(All(RECT{20, 20, 50, 50}, kWhite));
    // The new place, x 120 to 219, shares nothing with the old one, so the whole old area falls to
    // the desktop.
    MoveWindow(back, 120, 0, 100, 100, TRUE);
    Pump();
    EXPECT_TRUE(All(RECT{120, 0, 220, 100}, kWhite));
    EXPECT_TRUE(ce::probe::RunUntil([&] { return All(RECT{0, 0, 100, 100}, ce::kDesktopColour); }, 1000));
    DestroyWindow(back);
    EXPECT_TRUE(ce::probe::RunUntil([&] { return All(RECT{120, 0, 220, 100}, ce::kDesktopColour); }, 1000));
}

TEST_F(PaintTest, ShapesUseThePenAndTheBrush) {
    HBITMAP b;
    HDC dc = MemoryFilled(8, 8, kWhite, &b);
    HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, CreateSolidBrush(kRed));
    // The outline runs along x = 1 and 5, y = 1 and 4, leaving x 2 to 4, y 2 to 3 for the brush.
    ASSERT_TRUE(Rectangle(dc, 1, 1, 6, 5));
    EXPECT_EQ(GetPixel(dc, 1, 1), kBlue);
    EXPECT_EQ(GetPixel(dc, 5, 4), kBlue);
    EXPECT_EQ(GetPixel(dc, 2, 2), kRed);
    EXPECT_EQ(GetPixel(dc, 4, 3), kRed);
    EXPECT_EQ(GetPixel(dc, 6, 5), kWhite);  // right and bottom are exclusive
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    // Only rows 6 and 7 are covered, so the shape is all outline.
    ASSERT_TRUE(Rectangle(dc, 0, 6, 3, 8));
    EXPECT_EQ(GetPixel(dc, 1, 6), kBlue);
    POINT previous{};
    MoveToEx(dc, 0, 0, nullptr);
    MoveToEx(dc, 7, 0, &previous);
    EXPECT_EQ(previous.x, 0);
    ASSERT_TRUE(LineTo(dc, 7, 7));
    EXPECT_EQ(GetPixel(dc, 7, 0), kBlue);
    EXPECT_EQ(GetPixel(dc, 7, 6), kBlue);
    EXPECT_EQ(GetPixel(dc, 7, 7), kWhite);  // the end point is not drawn
    // Each setter returns the value it replaces, here the defaults of a new context.
    EXPECT_EQ(SetTextColor(dc, kRed), kBlack);
    EXPECT_EQ(GetTextColor(dc), kRed);
    EXPECT_EQ(SetBkColor(dc, kBlue), kWhite);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    DeleteObject(SelectObject(dc, oldBrush));
    // The pen must leave the context before it is deleted, and the context goes before the bitmap
    // selected into it.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    DeleteDC(dc);
    DeleteObject(b);
}

TEST_F(PaintTest, TheScreenTurnsWithTheDisplay) {
    DEVMODEW m{};
    m.dmSize = sizeof(m);
    // Only the fields flagged here are read, so the zero width and height ask for nothing.
    m.dmFields = DM_DISPLAYORIENTATION;
    m.dmDisplayOrientation = DMDO_90;
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &m, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    SIZE s = ce::probe::ScreenSize();
    EXPECT_EQ(s.cx, 320);
    EXPECT_EQ(s.cy, 240);
    EXPECT_TRUE(ce::probe::RunUntil([&] { return All(RECT{0, 0, 320, 240}, ce::kDesktopColour); }, 1000));
    HDC screen = GetDC(nullptr);
    // x = 319 exists only on the turned screen, and y = 240 is the first row below it.
    EXPECT_EQ(SetPixel(screen, 319, 0, kRed), kRed);
    EXPECT_EQ(GetPixel(screen, 0, 239), ce::kDesktopColour);
    EXPECT_EQ(GetPixel(screen, 0, 240), CLR_INVALID);
    ReleaseDC(nullptr, screen);
}

}  // namespace
