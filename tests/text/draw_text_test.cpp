// DrawTextW: measuring with DT_CALCRECT, alignment in the rectangle, line breaks and word
// wrapping, '&' prefixes, tabs, the end ellipsis, the background mode and clipping.
#include <numeric>

#include "tests/support/last_error.h"
#include "tests/text/text_fixture.h"

namespace {

using text_test::Canvas;
using text_test::Extent;
using text_test::Ink;
using text_test::kBlack;
using text_test::kRed;
using text_test::kWhite;
using text_test::Metrics;
using text_test::Request;
using text_test::Selected;
using text_test::TextTest;

// Gives each test a 240 by 120 canvas with Tahoma at height -13 selected and the background mode
// set to transparent. The metrics of that font are kept in tm, so tests can state heights as
// multiples of tm.tmHeight.
class DrawTextTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        canvas = std::make_unique<Canvas>(240, 120);
        font = std::make_unique<Selected>(canvas->dc(), Request(u"Tahoma", -13));
        SetBkMode(dc(), TRANSPARENT);
        tm = Metrics(dc());
    }
    void TearDown() override {
        // The font was selected into the canvas's context, so it has to go first, while that
        // context still exists. Both go before the base class takes down what they were built on.
        font.reset();
        canvas.reset();
        TextTest::TearDown();
    }
    HDC dc() const { return canvas->dc(); }
    // Takes the rectangle by value, so whatever DrawTextW writes to it stays here and a test can
    // use one rectangle for several calls. The count is explicit, unlike in Calc.
    int Draw(const std::u16string& s, RECT r, UINT format) {
        return DrawTextW(dc(), s.c_str(), int(s.size()), &r, format);
    }
    // Measures up to the terminator (count -1) and returns the changed copy of the rectangle. The
    // result of DrawTextW goes to `height` when the caller wants it.
    RECT Calc(const std::u16string& s, RECT r, UINT format, int* height = nullptr) {
        int h = DrawTextW(dc(), s.c_str(), -1, &r, format | DT_CALCRECT);
        if (height) *height = h;
        return r;
    }
    std::unique_ptr<Canvas> canvas;
    std::unique_ptr<Selected> font;
    TEXTMETRICW tm{};
};

TEST_F(DrawTextTest, TheExtentIsTheSumOfTheAdvancesAndWhatCalcRectReports) {
    std::u16string word = u"Wanderpad";
    LONG sum = 0;
    // Measures each letter alone. The sum equals the width of the whole word only if an advance
    // does not depend on its neighbours, so kerning or rounding over the whole run would show up
    // here.
    for (char16_t ch : word) sum += Extent(dc(), std::u16string(1, ch)).cx;
    SIZE size = Extent(dc(), word);
    EXPECT_EQ(size.cx, sum);
    EXPECT_EQ(size.cy, tm.tmHeight);

    int fit = 0;
    std::vector<int> ends(word.size());
    SIZE ex{};
    // The limit is one pixel less than the word. It bounds only `fit`; `ends` and `ex` still
    // describe the whole string, which is why the last end is compared with the full width.
    ASSERT_TRUE(
        GetTextExtentExPointW(dc(), word.c_str(), int(word.size()), size.cx - 1, &fit, ends.data(), &ex));
    EXPECT_EQ(ex.cx, size.cx);
    EXPECT_EQ(ends.back(), size.cx);
    EXPECT_EQ(fit, int(word.size()) - 1);  // one pixel short leaves out the last letter
    EXPECT_TRUE(std::is_sorted(ends.begin(), ends.end()));

    int height = 0;
    // The rectangle passed in is one pixel by one, so the size that comes back can only stem from
    // the text, while left and top stay as the origin.
    RECT r = Calc(word, RECT{7, 9, 8, 10}, DT_SINGLELINE, &height);
    EXPECT_EQ(height, tm.tmHeight);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 9);
    EXPECT_EQ(r.right - r.left, size.cx);
    EXPECT_EQ(r.bottom - r.top, tm.tmHeight);
    EXPECT_TRUE(canvas->InkOf().Empty());  // measuring draws nothing

    // Starts at 5 so that a width of 0 shows the call wrote the result, instead of leaving it as
    // it was.
    SIZE empty{5, 5};
    EXPECT_TRUE(GetTextExtentPoint32W(dc(), u"", 0, &empty));
    EXPECT_EQ(empty.cx, 0);
    EXPECT_FALSE(GetTextExtentPoint32W(dc(), nullptr, 3, &empty));
}

// A format with the cell position it should give. Column and row count halves of the free space
// before the cell: none, one half or all of it.
struct AlignCase {
    UINT format;
    int column;  // 0 left, 1 centre, 2 right
    int row;     // 0 top, 1 centre, 2 bottom
};

class AlignTest : public DrawTextTest, public ::testing::WithParamInterface<AlignCase> {};

// Ink sits at one offset from the text's cell, wherever the format puts the cell.
TEST_P(AlignTest, TheInkLiesWhereTheFormatPutsTheCell) {
    const RECT r{20, 15, 220, 95};
    std::u16string word = u"Wanderpad";
    SIZE size = Extent(dc(), word);
    // Draws at the top left first to learn how far the ink lies from the edges of its cell, since
    // glyphs need not touch them. The canvas is then cleared so that only the second drawing is
    // measured.
    Draw(word, r, DT_SINGLELINE | DT_LEFT | DT_TOP);
    Ink reference = canvas->InkOf();
    ASSERT_FALSE(reference.Empty());
    canvas->Clear(kWhite);

    const AlignCase& c = GetParam();
    int returned = Draw(word, r, DT_SINGLELINE | c.format);
    int width = r.right - r.left, height = r.bottom - r.top;
    // Places the cell by the free space. In this rectangle, 200 wide, a text of 61 leaves 139, so
    // a centred cell starts at 20 + 139 / 2 = 89, the odd pixel falling on the right.
    int cellX = r.left + (c.column == 0 ? 0 : c.column == 1 ? (width - size.cx) / 2 : width - size.cx);
    int cellY = r.top + (c.row == 0 ? 0 : c.row == 1 ? (height - size.cy) / 2 : height - size.cy);
    Ink ink = canvas->InkOf();
    EXPECT_EQ(ink.pixels, reference.pixels);
    EXPECT_EQ(ink.box.left - cellX, reference.box.left - r.left);
    EXPECT_EQ(ink.box.right - cellX, reference.box.right - r.left);
    EXPECT_EQ(ink.box.top - cellY, reference.box.top - r.top);
    EXPECT_EQ(ink.box.bottom - cellY, reference.box.bottom - r.top);
    // Below the top, the result reaches from the rectangle's top to the text's bottom.
    EXPECT_EQ(returned, cellY + size.cy - r.top);
}

// Pairs each of the three columns with each of the three rows. DT_LEFT and DT_TOP are both zero,
// so the first case repeats the reference drawing.
INSTANTIATE_TEST_SUITE_P(
    Formats, AlignTest,
    ::testing::Values(AlignCase{DT_LEFT | DT_TOP, 0, 0}, AlignCase{DT_CENTER | DT_TOP, 1, 0},
                      AlignCase{DT_RIGHT | DT_TOP, 2, 0}, AlignCase{DT_LEFT | DT_VCENTER, 0, 1},
                      AlignCase{DT_CENTER | DT_VCENTER, 1, 1}, AlignCase{DT_RIGHT | DT_VCENTER, 2, 1},
                      AlignCase{DT_LEFT | DT_BOTTOM, 0, 2}, AlignCase{DT_CENTER | DT_BOTTOM, 1, 2},
                      AlignCase{DT_RIGHT | DT_BOTTOM, 2, 2}));

TEST_F(DrawTextTest, VerticalPlacementNeedsSingleLine) {
    RECT r{10, 10, 230, 110};
    // Were DT_VCENTER honoured without DT_SINGLELINE, the result would also count the space above
    // the centred text, as AlignTest expects, and exceed one line.
    EXPECT_EQ(Draw(u"Wanderpad", r, DT_VCENTER), tm.tmHeight);
    Ink ink = canvas->InkOf();
    EXPECT_LT(ink.box.bottom, r.top + tm.tmHeight + 1);  // drawn at the top
}

TEST_F(DrawTextTest, WordBreakWrapsAtSpacesWithinTheRectangle) {
    std::u16string text = u"Start Wanderpad automatically";
    // The longest word sets the width of the rectangle, so that every word fits on a line unbroken
    // and the wrapping can happen only at the spaces.
    LONG widest = std::max(
        {Extent(dc(), u"Start").cx, Extent(dc(), u"Wanderpad").cx, Extent(dc(), u"automatically").cx});
    ASSERT_GT(Extent(dc(), u"Start Wanderpad").cx, widest + 2);  // no two words share a line
    RECT r{10, 5, 10 + widest + 2, 115};
    int h = Draw(text, r, DT_WORDBREAK);
    EXPECT_EQ(h, 3 * tm.tmHeight);
    Ink ink = canvas->InkOf();
    EXPECT_GE(ink.box.left, r.left);
    EXPECT_LE(ink.box.right, r.right);
    EXPECT_LE(ink.box.bottom, r.top + 3 * tm.tmHeight);
    for (int line = 0; line < 3; ++line) {
        // Each band is one line high and as wide as the canvas, so a line that was counted in the
        // height but not drawn fails under its own number.
        RECT band{0, r.top + line * tm.tmHeight, canvas->Width(), r.top + (line + 1) * tm.tmHeight};
        EXPECT_FALSE(canvas->InkOf(&band).Empty()) << "line " << line;
    }
    // The first line holds exactly "Start": its ink matches "Start" drawn alone.
    RECT first{0, 0, canvas->Width(), r.top + tm.tmHeight};
    // The strip starts at the top of the canvas, not at r.top, so ink that strayed above the
    // rectangle would count against the first line too.
    Ink firstLine = canvas->InkOf(&first);
    canvas->Clear(kWhite);
    Draw(u"Start", r, 0);
    EXPECT_EQ(canvas->InkOf().pixels, firstLine.pixels);
    EXPECT_EQ(canvas->InkOf().box.right, firstLine.box.right);

    int calcHeight = 0;
    RECT calc = Calc(text, r, DT_WORDBREAK, &calcHeight);
    EXPECT_EQ(calcHeight, 3 * tm.tmHeight);
    EXPECT_EQ(calc.bottom - calc.top, 3 * tm.tmHeight);
    // The measured width shrinks to the widest line; the rectangle passed in was two pixels wider
    // than that.
    EXPECT_EQ(calc.right - calc.left, widest);
    // Without the flag the text stays on one line, however narrow the rectangle.
    EXPECT_EQ(Calc(text, r, 0).right - r.left, Extent(dc(), text).cx);
    EXPECT_EQ(Draw(text, r, 0), tm.tmHeight);
}

TEST_F(DrawTextTest, AWordTooLongForTheLineBreaksInside) {
    // Leaves room for three letters and one spare pixel, so the word can fit only by being split
    // between letters.
    LONG three = Extent(dc(), u"Wan").cx;
    RECT r{0, 0, three + 1, 100};
    int height = 0;
    RECT calc = Calc(u"Wanderpad", r, DT_WORDBREAK, &height);
    // Nine letters at about three to a line need three lines or more. The exact number depends on
    // the widths of the later letters, so only a lower bound and a whole number of lines are
    // checked.
    EXPECT_GE(height, 3 * tm.tmHeight);
    EXPECT_EQ(height % tm.tmHeight, 0);
    EXPECT_LE(calc.right, r.right);
    EXPECT_GT(calc.right, 0);
    // A rectangle narrower than any letter still puts one letter on each line.
    RECT one{0, 0, 1, 100};
    EXPECT_EQ(DrawTextW(dc(), u"abc", -1, &one, DT_WORDBREAK | DT_CALCRECT), 3 * tm.tmHeight);
    // Zero width has to act like one pixel: a line that took no letter would never move on through
    // the text.
    RECT none{0, 0, 0, 100};
    EXPECT_EQ(DrawTextW(dc(), u"abc", -1, &none, DT_WORDBREAK | DT_CALCRECT), 3 * tm.tmHeight);
}

// A text and format with the number of lines they should give, checked through the measured
// height.
struct BreakCase {
    const char16_t* text;
    UINT format;
    int lines;
};

class LineBreakTest : public DrawTextTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(LineBreakTest, LinesEndAtBreaksUnlessSingleLine) {
    RECT r{0, 0, 200, 100};
    int height = 0;
    Calc(GetParam().text, r, GetParam().format, &height);
    EXPECT_EQ(height, GetParam().lines * tm.tmHeight);
}

// CR LF is one break and a lone CR is another, so "one\r\ntwo\rthree" has three lines. An empty
// line between breaks has full height, but a break at the very end opens no new line.
// DT_SINGLELINE wins over both the breaks in the text and DT_WORDBREAK.
INSTANTIATE_TEST_SUITE_P(
    Breaks, LineBreakTest,
    ::testing::Values(BreakCase{u"one", 0, 1}, BreakCase{u"one\ntwo", 0, 2},
                      BreakCase{u"one\r\ntwo\rthree", 0, 3}, BreakCase{u"one\n\nthree", 0, 3},
                      BreakCase{u"one\n", 0, 1}, BreakCase{u"one\ntwo", DT_SINGLELINE, 1},
                      BreakCase{u"a b c d e f g h i j k l m n o p q r s t u v w x y z a b c "
                                u"d e f g h i j k l m n o p q r s t u v w x y z",
                                DT_WORDBREAK | DT_SINGLELINE, 1}));

TEST_F(DrawTextTest, APrefixUnderlinesItsLetterAndIsNotDrawn) {
    RECT r{10, 10, 230, 40};
    // The measured width must leave the '&' out as well, or text aligned by that width would be
    // off.
    EXPECT_EQ(Calc(u"&Start", r, DT_SINGLELINE).right - r.left, Extent(dc(), u"Start").cx);
    Draw(u"&Start", r, DT_SINGLELINE);
    // Taken as a copy, because the same canvas is cleared and drawn on again for the comparison.
    std::vector<uint32_t> prefixed = canvas->Pixels();
    canvas->Clear(kWhite);
    Draw(u"Start", r, DT_SINGLELINE);
    std::vector<uint32_t> plain = canvas->Pixels();
    // What differs is the underline: below the baseline, under the S alone.
    LONG s = Extent(dc(), u"S").cx;
    int differ = 0;
    for (int y = 0; y < canvas->Height(); ++y)
        for (int x = 0; x < canvas->Width(); ++x) {
            size_t i = size_t(y) * canvas->Width() + x;
            // Letters drawn the same in both runs cancel out here, so the checks below see nothing
            // but the underline.
            if (prefixed[i] == plain[i]) continue;
            ++differ;
            EXPECT_EQ(prefixed[i], 0x000000u);
            EXPECT_GE(y, r.top + tm.tmAscent);
            EXPECT_LT(y, r.top + tm.tmHeight);
            EXPECT_GE(x, r.left);
            EXPECT_LT(x, r.left + s);
        }
    // The underline may fall one pixel short of the advance of S; a line more than one pixel thick
    // gives a larger count.
    EXPECT_GE(differ, s - 1);  // a whole row under the letter

    // "&&" draws one ampersand, not underlined; DT_NOPREFIX draws every ampersand.
    canvas->Clear(kWhite);
    Draw(u"A&&B", r, DT_SINGLELINE);
    std::vector<uint32_t> doubled = canvas->Pixels();
    canvas->Clear(kWhite);
    Draw(u"A&B", r, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(doubled, canvas->Pixels());
    EXPECT_EQ(Calc(u"&Start", r, DT_SINGLELINE | DT_NOPREFIX).right - r.left, Extent(dc(), u"&Start").cx);
    // A '&' at the end has no letter to underline, and still it takes no width.
    EXPECT_EQ(Calc(u"Start&", r, DT_SINGLELINE).right - r.left, Extent(dc(), u"Start").cx);
}

TEST_F(DrawTextTest, TabsMoveToStopsOnlyWhenExpanded) {
    RECT r{0, 0, 230, 40};
    // The default stops lie eight average character widths apart, counted from the left of the
    // rectangle. The text after a tab therefore starts at a stop, not at a fixed distance from the
    // text before it.
    LONG tab = 8 * tm.tmAveCharWidth;
    EXPECT_EQ(Calc(u"a\tb", r, DT_SINGLELINE | DT_EXPANDTABS).right, tab + Extent(dc(), u"b").cx);
    // Text that has passed a stop goes on to the next one. With stops every 48 pixels and eleven
    // letters 70 wide, 70 / 48 + 1 is 2, so "b" starts at 96.
    EXPECT_EQ(Calc(u"abcdefghijk\tb", r, DT_SINGLELINE | DT_EXPANDTABS).right,
              (Extent(dc(), u"abcdefghijk").cx / tab + 1) * tab + Extent(dc(), u"b").cx);
    // DT_TABSTOP takes the stop, in average widths, from the format's second byte.
    EXPECT_EQ(Calc(u"a\tb", r, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4 << 8)).right,
              4 * tm.tmAveCharWidth + Extent(dc(), u"b").cx);
    // Without DT_EXPANDTABS the tab is measured as an ordinary character, just as Extent measures
    // it.
    EXPECT_EQ(Calc(u"a\tb", r, DT_SINGLELINE).right, Extent(dc(), u"a\tb").cx);
}

TEST_F(DrawTextTest, TheEndEllipsisKeepsALongLineInsideTheRectangle) {
    std::u16string text = u"Start Wanderpad automatically";
    // Half the width of the text, so the line has to be shortened.
    RECT r{10, 10, 10 + Extent(dc(), text).cx / 2, 40};
    RECT calc = Calc(text, r, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(calc.right, r.right);
    // Wider than the three dots alone, which shows that some of the text was kept in front of
    // them.
    EXPECT_GT(calc.right, r.left + Extent(dc(), u"...").cx);
    // DT_NOCLIP removes the clipping that would hide an overrun, so the ink can stay inside only
    // because the text itself was cut.
    Draw(text, r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    Ink ink = canvas->InkOf();
    EXPECT_LE(ink.box.right, r.right);
    // A line that fits is left whole.
    EXPECT_EQ(Calc(u"Start", r, DT_SINGLELINE | DT_END_ELLIPSIS).right - r.left, Extent(dc(), u"Start").cx);
}

TEST_F(DrawTextTest, InOpaqueModeTheCellIsFilledWithTheBackgroundColour) {
    // Replaces the transparent mode set in SetUp; the rest of the test depends on the cell being
    // painted.
    SetBkMode(dc(), OPAQUE);
    SetBkColor(dc(), kRed);
    SetTextColor(dc(), kBlack);
    RECT r{10, 10, 230, 60};
    Draw(u"Wanderpad", r, DT_SINGLELINE | DT_CENTER);
    LONG w = Extent(dc(), u"Wanderpad").cx;
    // Centres the cell as AlignTest does: the free space is halved and rounded down.
    int x0 = r.left + (r.right - r.left - w) / 2;
    int red = 0, other = 0;
    for (int y = 0; y < canvas->Height(); ++y)
        for (int x = 0; x < canvas->Width(); ++x) {
            bool cell = x >= x0 && x < x0 + w && y >= r.top && y < r.top + tm.tmHeight;
            COLORREF p = canvas->At(x, y);
            if (!cell) {
                EXPECT_EQ(p, kWhite) << x << "," << y;
                continue;
            }
            // Inside the cell: red paper, black ink, and red-to-black blends between them.
            EXPECT_EQ(GetGValue(p), 0);
            // A pixel left white would fail here as well, so these two checks also prove that the
            // cell has no gaps.
            EXPECT_EQ(GetBValue(p), 0);
            (p == kRed ? red : other)++;
        }
    // Thin strokes cover less than half of the cell, so the paper must outnumber everything else,
    // while some ink has to be there.
    EXPECT_GT(red, other);
    EXPECT_GT(other, 0);
}

TEST_F(DrawTextTest, InTransparentModeOnlyTheGlyphsChangePixels) {
    canvas->Clear(RGB(0, 0, 255));
    SetTextColor(dc(), kRed);
    RECT r{10, 10, 230, 60};
    Draw(u"Wanderpad", r, DT_SINGLELINE);
    int full = 0, blended = 0;
    for (uint32_t p : canvas->Pixels()) {
        // Pixels are read as 0xRRGGBB, the reverse order of a COLORREF, so RGB(0, 0, 255) appears
        // as 0x0000FF and red as 0xFF0000.
        if (p == 0x0000FF) continue;
        // Red over blue: red rises as blue falls, green stays none.
        uint32_t rr = p >> 16 & 0xFF, gg = p >> 8 & 0xFF, bb = p & 0xFF;
        EXPECT_EQ(gg, 0u);
        // An edge pixel covered by half is about 128 red and 127 blue. The tolerance of one allows
        // for rounding in each channel.
        EXPECT_NEAR(int(rr + bb), 255, 1);
        (p == 0xFF0000 ? full : blended)++;
    }
    EXPECT_GT(full, 0);
    EXPECT_GT(blended, 0);  // the edges are anti-aliased
}

TEST_F(DrawTextTest, NonAntialiasedQualityDrawsOnlyTheTextColour) {
    LOGFONTW r = Request(u"Tahoma", -13);
    r.lfQuality = NONANTIALIASED_QUALITY;
    // Takes the place of the fixture's font for this test, and goes out of scope before TearDown
    // releases that one.
    Selected crisp(dc(), r);
    RECT box{10, 10, 230, 60};
    Draw(u"Wanderpad", box, DT_SINGLELINE);
    int ink = 0;
    for (uint32_t p : canvas->Pixels()) {
        if (p == 0xFFFFFF) continue;
        // Any smoothing would leave greys between black and white, and a single one fails.
        EXPECT_EQ(p, 0x000000u);
        ++ink;
    }
    // Without this minimum the loop would also pass on an empty canvas.
    EXPECT_GT(ink, 20);
}

TEST_F(DrawTextTest, InkStaysInsideTheRectangleUnlessNoClip) {
    LOGFONTW big = Request(u"Tahoma", -40);
    Selected f(dc(), big);
    RECT r{30, 30, 90, 50};  // smaller than the text in both directions
    Draw(u"Wanderpad", r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    Ink inside = canvas->InkOf();
    ASSERT_FALSE(inside.Empty());
    EXPECT_GE(inside.box.left, r.left);
    EXPECT_GE(inside.box.top, r.top);
    EXPECT_LE(inside.box.right, r.right);
    EXPECT_LE(inside.box.bottom, r.bottom);
    canvas->Clear(kWhite);
    Draw(u"Wanderpad", r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOCLIP);
    Ink all = canvas->InkOf();
    // The text is wider than the rectangle, so the free space is negative and the centred text
    // starts left of it and ends right of it.
    EXPECT_LT(all.box.left, r.left);
    EXPECT_GT(all.box.right, r.right);
    // Both draws agree where they overlap: clipping cuts, it does not move.
    EXPECT_EQ(canvas->InkOf(&r).pixels, inside.pixels);
}

TEST_F(DrawTextTest, TheSameTextTwiceGivesTheSamePixels) {
    RECT r{5, 5, 235, 115};
    // Contains a prefix, a line break and enough words to wrap, so that each of these steps has to
    // give the same result again.
    std::u16string text = u"Start &Wanderpad automatically\nwhen the device turns on";
    Draw(text, r, DT_WORDBREAK | DT_CENTER);
    std::vector<uint32_t> first = canvas->Pixels();
    canvas->Clear(kWhite);
    // Another font of the same request, through another context: byte for byte the same.
    Canvas other(240, 120);
    Selected again(other.dc(), Request(u"Tahoma", -13));
    SetBkMode(other.dc(), TRANSPARENT);
    DrawTextW(other.dc(), text.c_str(), -1, &r, DT_WORDBREAK | DT_CENTER);
    // Repeats the drawing after another context has used its own font, so nothing left behind by
    // that may change the pixels here.
    Draw(text, r, DT_WORDBREAK | DT_CENTER);
    EXPECT_EQ(canvas->Pixels(), first);
    EXPECT_EQ(other.Pixels(), first);
}

TEST_F(DrawTextTest, BadArgumentsFailWithoutDrawing) {
    RECT r{0, 0, 100, 20};
    // Cleared so that the code checked below was set by this call and not by an earlier one.
    SetLastError(0);
    EXPECT_EQ(DrawTextW(dc(), u"x", -1, nullptr, 0), 0);
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DrawTextW(dc(), nullptr, 3, &r, 0), 0);
    // Only -1 means "up to the terminator"; another negative count is an error.
    EXPECT_EQ(DrawTextW(dc(), u"x", -2, &r, 0), 0);
    SetLastError(0);
    // A value that is no device context. It fails with a different code from a bad rectangle, so a
    // caller can tell the two apart.
    EXPECT_EQ(DrawTextW(HDC(0x7FF0), u"x", -1, &r, 0), 0);
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    // Measuring an empty text collapses the rectangle to its top left corner: right goes from 100
    // to 0 and bottom from 20 to 0.
    EXPECT_EQ(DrawTextW(dc(), u"", -1, &r, DT_CALCRECT), 0);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 0);
    EXPECT_TRUE(canvas->InkOf().Empty());
    // Only the given count is drawn.
    RECT c{0, 0, 200, 20};
    EXPECT_EQ(DrawTextW(dc(), u"Wanderpad", 3, &c, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    EXPECT_EQ(c.right, Extent(dc(), u"Wan").cx);
}

}  // namespace

namespace {

// The input and results of one thread. Each thread has a job of its own and shares only the font,
// so pixels and width need no lock.
struct SharedFontJob {
    HFONT font{};
    std::vector<uint32_t> pixels{};
    LONG width = 0;
};

// Has the signature of a thread's entry point, but the test also calls it directly, so both sides
// run the same code.
DWORD WINAPI DrawWithSharedFont(LPVOID parameter) {
    auto* job = static_cast<SharedFontJob*>(parameter);
    text_test::Canvas c(120, 30);
    HGDIOBJ old = SelectObject(c.dc(), job->font);
    SetBkMode(c.dc(), TRANSPARENT);
    // Repeats the drawing so that the two threads have a good chance of using the font at the same
    // moment. Only the last round is compared.
    for (int i = 0; i < 20; ++i) {
        c.Clear(text_test::kWhite);
        TextOutW(c.dc(), 2, 2, u"Wanderpad 0123456789", 20);
        job->width = text_test::Extent(c.dc(), u"Wanderpad 0123456789").cx;
    }
    job->pixels = c.Pixels();
    // The font has to leave this context before the canvas goes; the test can delete it only when
    // neither thread's context still holds it.
    SelectObject(c.dc(), old);
    return 0;
}

// Two threads drawing with one font at once share its glyph cache and get the same pixels.
TEST_F(TextTest, OneFontDrawsTheSameOnTwoThreadsAtOnce) {
    LOGFONTW r = Request(u"Tahoma", -14);
    HFONT f = CreateFontIndirectW(&r);
    SharedFontJob there{.font = f}, here{.font = f};
    HANDLE thread = CreateThread(nullptr, 0, DrawWithSharedFont, &there, 0, nullptr);
    ASSERT_TRUE(thread);
    // Runs on the test's own thread while the other may still be drawing.
    DrawWithSharedFont(&here);
    // The results in `there` are complete only once the thread has ended, so nothing may read them
    // before this wait.
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_FALSE(here.pixels.empty());
    EXPECT_EQ(here.pixels, there.pixels);
    EXPECT_EQ(here.width, there.width);
    EXPECT_TRUE(DeleteObject(f));
}

}  // namespace
