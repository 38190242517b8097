// ExtTextOutW and TextOutW: the opaque rectangle, clipping to it and to what of a window
// shows on the screen, explicit advances, and the text colour.
#include "tests/gdi/gdi_fixture.h"
#include "tests/support/last_error.h"
#include "tests/text/text_fixture.h"

namespace {

using text_test::Canvas;
using text_test::Extent;
using text_test::Ink;
using text_test::kBlack;
using text_test::kBlue;
using text_test::kRed;
using text_test::kWhite;
using text_test::Metrics;
using text_test::Request;
using text_test::Selected;
using text_test::TextTest;

TEST_F(TextTest, OpaqueFillsTheRectangleWithTheBackgroundColourInEitherMode) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(mode);
        Canvas c(60, 40);
        SetBkMode(c.dc(), mode);
        SetBkColor(c.dc(), kBlue);
        RECT r{5, 6, 45, 30};
        // The fill comes from ETO_OPAQUE itself and so happens in TRANSPARENT mode too; the mode
        // only governs the cell behind the characters.
        ASSERT_TRUE(ExtTextOutW(c.dc(), 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));  // no text: a fill
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                // Right and bottom are outside: columns 5 to 44 and rows 6 to 29 turn blue.
                bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                ASSERT_EQ(c.At(x, y), inside ? kBlue : kWhite) << x << "," << y;
            }
        // With text, the rectangle is filled first and the text drawn over it.
        c.Clear(kWhite);
        // White text on a white canvas leaves no ink of its own, so it can show only as holes in
        // the blue rectangle.
        SetTextColor(c.dc(), kWhite);
        ASSERT_TRUE(ExtTextOutW(c.dc(), 5, 6, ETO_OPAQUE, &r, u"Wa", 2, nullptr));
        Ink ink = c.InkOf();
        EXPECT_EQ(ink.box.left, r.left);
        EXPECT_EQ(ink.box.top, r.top);
        EXPECT_EQ(ink.box.right, r.right);
        EXPECT_EQ(ink.box.bottom, r.bottom);
        // The rectangle is 45 - 5 = 40 by 30 - 6 = 24, or 960 pixels. The count falls below that
        // only if the glyphs were drawn after the fill.
        EXPECT_LT(ink.pixels, 40 * 24);  // white glyphs show through the blue
    }
}

TEST_F(TextTest, ClippedKeepsTheInkInsideTheRectangle) {
    Canvas c(200, 60);
    Selected f(c.dc(), Request(u"Tahoma", -30));
    SetBkMode(c.dc(), TRANSPARENT);
    RECT r{20, 10, 60, 30};
    // The text starts 10 pixels to the left of the rectangle and 5 above it, and is larger than
    // it, so there is ink to cut away.
    ExtTextOutW(c.dc(), 10, 5, ETO_CLIPPED, &r, u"Wanderpad", 9, nullptr);
    Ink clipped = c.InkOf();
    ASSERT_FALSE(clipped.Empty());
    EXPECT_GE(clipped.box.left, r.left);
    EXPECT_GE(clipped.box.top, r.top);
    EXPECT_LE(clipped.box.right, r.right);
    EXPECT_LE(clipped.box.bottom, r.bottom);
    c.Clear(kWhite);
    ExtTextOutW(c.dc(), 10, 5, 0, &r, u"Wanderpad", 9, nullptr);  // the rectangle alone does nothing
    Ink whole = c.InkOf();
    EXPECT_LT(whole.box.left, r.left);
    EXPECT_GT(whole.box.right, r.right);
    // The same amount of ink inside the rectangle with and without ETO_CLIPPED shows that clipping
    // did not move the text.
    EXPECT_EQ(c.InkOf(&r).pixels, clipped.pixels);
}

TEST_F(TextTest, TextNeverLeavesTheSurface) {
    Canvas c(30, 12);
    Selected f(c.dc(), Request(u"Tahoma", -30));
    // Partly and wholly off the bitmap on every side: drawn where it lands, nothing else.
    for (POINT p : {POINT{-20, -15}, POINT{20, 5}, POINT{-500, 0}, POINT{0, 500}, POINT{25, -25}})
        EXPECT_TRUE(TextOutW(c.dc(), p.x, p.y, u"Wanderpad", 9));
    // The calls succeed even where no part of the text lands on the bitmap, so this makes sure
    // that those partly on it did draw.
    EXPECT_FALSE(c.InkOf().Empty());
}

TEST_F(TextTest, ExplicitAdvancesPlaceEachCharacter) {
    Canvas spaced(120, 30), single(120, 30);
    SetBkMode(spaced.dc(), TRANSPARENT);
    SetBkMode(single.dc(), TRANSPARENT);
    // One advance for each character, replacing the font's own: from x = 3 the four characters
    // start at 3, 17, 31 and 45.
    const int dx[] = {14, 14, 14, 14};
    ASSERT_TRUE(ExtTextOutW(spaced.dc(), 3, 2, 0, nullptr, u"iWiW", 4, dx));
    // Draws the same characters one at a time at those positions, "i" at even steps and "W" at odd
    // ones, as the picture to match.
    for (int i = 0; i < 4; ++i) TextOutW(single.dc(), 3 + 14 * i, 2, i % 2 ? u"W" : u"i", 1);
    EXPECT_FALSE(spaced.InkOf().Empty());
    EXPECT_EQ(spaced.Pixels(), single.Pixels());
    Canvas natural(120, 30);
    SetBkMode(natural.dc(), TRANSPARENT);
    TextOutW(natural.dc(), 3, 2, u"iWiW", 4);
    // Differs from the font's own spacing; otherwise the comparison above would pass even if the
    // advances were ignored.
    EXPECT_NE(natural.Pixels(), spaced.Pixels());
}

TEST_F(TextTest, TextOutDrawsTheCellAtItsPointInTheTextColour) {
    Canvas c(120, 40);
    SetTextColor(c.dc(), kRed);
    // The black paper makes the whole cell count as ink, so the box found below is the cell itself
    // and not just the outline of the glyphs.
    SetBkColor(c.dc(), kBlack);  // OPAQUE is the default mode
    ASSERT_TRUE(TextOutW(c.dc(), 7, 9, u"Wanderpad", 9));
    TEXTMETRICW tm = Metrics(c.dc());
    SIZE size = Extent(c.dc(), u"Wanderpad");
    Ink ink = c.InkOf();
    EXPECT_EQ(ink.box.left, 7);
    EXPECT_EQ(ink.box.top, 9);
    EXPECT_EQ(ink.box.right, 7 + size.cx);
    EXPECT_EQ(ink.box.bottom, 9 + tm.tmHeight);
    int red = 0;
    for (int y = ink.box.top; y < ink.box.bottom; ++y)
        for (int x = ink.box.left; x < ink.box.right; ++x) {
            COLORREF p = c.At(x, y);
            EXPECT_EQ(GetGValue(p), 0);
            EXPECT_EQ(GetBValue(p), 0);
            // Adds one for each pixel of pure text colour; the blended edges are darker and do not
            // count.
            red += p == kRed;
        }
    EXPECT_GT(red, 10);
    SetLastError(0);
    // Unlike DrawTextW, this call gives -1 no special meaning, and so it fails. A null text with a
    // count above zero fails as well.
    EXPECT_FALSE(TextOutW(c.dc(), 0, 0, u"x", -1));
    EXPECT_FALSE(ExtTextOutW(c.dc(), 0, 0, 0, nullptr, nullptr, 2, nullptr));
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
}

TEST_F(TextTest, UnderlineAndStrikeOutSpanTheText) {
    Canvas plain(120, 30), styled(120, 30);
    Selected a(plain.dc(), Request(u"Tahoma", -16));
    LOGFONTW r = Request(u"Tahoma", -16);
    r.lfUnderline = 1;
    r.lfStrikeOut = 1;
    Selected b(styled.dc(), r);
    SetBkMode(plain.dc(), TRANSPARENT);
    SetBkMode(styled.dc(), TRANSPARENT);
    TextOutW(plain.dc(), 4, 4, u"Wan", 3);
    TextOutW(styled.dc(), 4, 4, u"Wan", 3);
    TEXTMETRICW tm = Metrics(styled.dc());
    LONG w = Extent(styled.dc(), u"Wan").cx;
    // A row below the baseline and a row above it are black across the whole advance.
    auto fullRow = [&](int y) {
        // A single pixel that is not black breaks the row, so ordinary letters with gaps between
        // them do not pass as a line.
        for (int x = 4; x < 4 + w; ++x)
            if (styled.At(x, y) != kBlack) return false;
        return true;
    };
    int below = 0, above = 0;
    // Rows where the plain text is already black at its first column are left out, so that a
    // letter's own stroke is not taken for a line. The ascent splits the rest: with an ascent of
    // 15, rows from 19 on lie below the baseline.
    for (int y = 4; y < 4 + tm.tmHeight; ++y)
        if (fullRow(y) && !(plain.At(4, y) == kBlack)) (y >= 4 + tm.tmAscent ? below : above)++;
    EXPECT_GE(below, 1);
    EXPECT_GE(above, 1);
}

// On the screen, a window's context draws only on what of the window shows.
class ScreenTextTest : public gdi_test::GdiTest {};

TEST_F(ScreenTextTest, TextInAWindowStaysOutOfTheWindowInFrontOfIt) {
    // The back window covers x 10 to 209 and y 60 to 119. The front one covers x 100 to 179 and y
    // 40 to 139, so it reaches past the back one above and below.
    HWND back = MakeAt(10, 60, 200, 60);
    HWND front = MakeAt(100, 40, 80, 100);  // covers the middle of `back`
    Pump();
    HDC dc = GetDC(back);
    LOGFONTW r = Request(u"Tahoma", -40);
    HFONT f = CreateFontIndirectW(&r);
    HGDIOBJ old = SelectObject(dc, f);
    SetTextColor(dc, kRed);
    SetBkMode(dc, TRANSPARENT);
    RECT all{0, 0, 200, 60};
    // Ten wide letters at this size are longer than the window, so without clipping the text would
    // run straight across the window in front.
    DrawTextW(dc, u"WWWWWWWWWW", -1, &all, DT_SINGLELINE | DT_VCENTER);
    // The font has to leave the context before it can be deleted.
    SelectObject(dc, old);
    ReleaseDC(back, dc);
    DeleteObject(f);
    // A margin of 40 accepts the blended edges of red text and rejects greys, where red and green
    // are equal.
    auto reddish = [](COLORREF p) { return GetRValue(p) > GetGValue(p) + 40; };
    int onBack = 0;
    // Scans the full height of the front window, so text that leaked above or below the back one
    // is found too.
    for (int y = 40; y < 140; ++y)
        for (int x = 10; x < 210; ++x) {
            bool inFront = x >= 100 && x < 180;
            bool inBack = y >= 60 && y < 120;
            if (!reddish(Pixel(x, y))) continue;
            EXPECT_FALSE(inFront) << x << "," << y;
            EXPECT_TRUE(inBack) << x << "," << y;
            onBack += inBack && !inFront;
        }
    // Rules out an empty pass: the text has to show on the uncovered parts at either side.
    EXPECT_GT(onBack, 100);
    DestroyWindow(front);
    DestroyWindow(back);
}

}  // namespace
