// The cursor the device shows: only the wait cursor, at the centre of the screen, while it is
// current and the show count is not negative; what lies beneath comes back when it goes.
#include "platform/probe/probe.h"
#include "tests/gdi/gdi_fixture.h"
#include "tests/support/screen_size.h"

namespace {

using gdi_test::GdiTest;
using gdi_test::kBlack;
using gdi_test::kWhite;

class WaitCursorTest : public ce::testing::ScreenSizeTest<GdiTest> {
protected:
    static RECT Centre(int half) {
        SIZE s = ce::probe::ScreenSize();
        return RECT{s.cx / 2 - half, s.cy / 2 - half, s.cx / 2 + half, s.cy / 2 + half};
    }
    // The screen around its centre, as the panel shows it.
    static std::vector<COLORREF> Middle() { return ce::probe::ScreenPixels(Centre(30)); }
    static bool WaitShown(const std::vector<COLORREF>& under) { return Middle() != under; }
    static int Count(const std::vector<COLORREF>& pixels, COLORREF colour) {
        return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
    }
    std::vector<std::string> CursorOps() {
        std::vector<std::string> ops;
        for (const auto& e : device().TraceLog().EventsNamed("cursor")) ops.push_back(e.Text("op"));
        return ops;
    }
    static int Scale() { return ce::probe::ScreenSize().cx >= 480 ? 2 : 1; }
};

TEST_P(WaitCursorTest, TheWaitCursorIsDrawnAtTheCentreWhileCurrentAndShown) {
    ASSERT_TRUE(MakeAt(0, 0, ce::probe::ScreenSize().cx, ce::probe::ScreenSize().cy));
    Pump();
    std::vector<COLORREF> under = Middle();
    ASSERT_EQ(Count(under, kWhite), static_cast<int>(under.size()));

    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    ASSERT_TRUE(wait);
    EXPECT_EQ(SetCursor(wait), HCURSOR());
    EXPECT_EQ(GetCursor(), wait);
    std::vector<COLORREF> shown = Middle();
    EXPECT_GT(Count(shown, kBlack), 40 * Scale() * Scale());  // the hourglass's frame
    // It is 20 × 28 pixels (doubled on VGA) around the centre; nothing of it further out.
    SIZE s = ce::probe::ScreenSize();
    RECT outside{s.cx / 2 + 10 * Scale() + 1, s.cy / 2 - 30, s.cx / 2 + 30, s.cy / 2 + 30};
    for (COLORREF p : ce::probe::ScreenPixels(outside)) EXPECT_EQ(p, kWhite);
    EXPECT_EQ(ce::probe::ScreenPixel(s.cx / 2 - 10 * Scale(), s.cy / 2 - 14 * Scale()),
              kBlack);  // top-left of the cap

    EXPECT_EQ(ShowCursor(FALSE), -1);  // hidden: the count is below 0
    EXPECT_EQ(Middle(), under);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(Middle(), shown);
    EXPECT_EQ(ShowCursor(TRUE), 1);
    EXPECT_EQ(ShowCursor(FALSE), 0);
    EXPECT_EQ(Middle(), shown);
    EXPECT_EQ(SetCursor(nullptr), wait);
    EXPECT_EQ(Middle(), under);
    EXPECT_EQ(CursorOps(), (std::vector<std::string>{"show", "hide", "show", "hide"}));
    auto first = device().TraceLog().EventsNamed("cursor").front();
    EXPECT_EQ(first.Number("x"), s.cx / 2 - 10 * Scale());
    EXPECT_EQ(first.Number("y"), s.cy / 2 - 14 * Scale());
}

TEST_P(WaitCursorTest, OtherCursorsAreNeverDrawn) {
    std::vector<COLORREF> under = Middle();
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_TRUE(arrow);
    SetCursor(arrow);
    ShowCursor(TRUE);
    EXPECT_EQ(Middle(), under);
    EXPECT_TRUE(CursorOps().empty());
    // The wait cursor replaces it, and leaves when the arrow comes back.
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_NE(Middle(), under);
    EXPECT_EQ(SetCursor(arrow), wait);
    EXPECT_EQ(Middle(), under);
    ShowCursor(FALSE);
}

TEST_P(WaitCursorTest, DrawingBeneathItShowsWhenItGoesAndProgramsNeverReadIt) {
    HWND page = MakeAt(0, 0, ce::probe::ScreenSize().cx, ce::probe::ScreenSize().cy);
    Pump();
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    SIZE s = ce::probe::ScreenSize();
    // A program paints the middle red while the cursor is up: the cursor stays on top.
    HDC dc = GetDC(page);
    RECT middle = Centre(30);
    HBRUSH red = CreateSolidBrush(gdi_test::kRed);
    FillRect(dc, &middle, red);
    DeleteObject(red);
    std::vector<COLORREF> shown = Middle();
    EXPECT_GT(Count(shown, kBlack), 40);
    EXPECT_GT(Count(shown, gdi_test::kRed), 0);
    // What the program reads back is its own drawing, not the cursor.
    EXPECT_EQ(GetPixel(dc, s.cx / 2 - 10 * Scale(), s.cy / 2 - 14 * Scale()), gdi_test::kRed);
    ReleaseDC(page, dc);
    SetCursor(nullptr);
    std::vector<COLORREF> after = Middle();
    EXPECT_EQ(Count(after, gdi_test::kRed), static_cast<int>(after.size()));
}

TEST_P(WaitCursorTest, TheSystemCursorsAreSharedAndNeverLeak) {
    uint32_t self = GetCurrentProcessId();
    size_t icons = ce::probe::LiveObjectsOf(self).icons;
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), wait);
    EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), wait);
    EXPECT_EQ(ce::probe::LiveObjectsOf(self).icons, icons);
    EXPECT_TRUE(DestroyCursor(wait));  // a shared cursor stays
    SetCursor(wait);
    EXPECT_NE(Middle(), std::vector<COLORREF>());
    EXPECT_EQ(CursorOps(), (std::vector<std::string>{"show"}));
    EXPECT_FALSE(LoadCursorW(nullptr, MAKEINTRESOURCE(32650)));
    EXPECT_FALSE(SetCursor(HCURSOR(0x7777)));  // no cursor: refused, the current one stays
    EXPECT_EQ(GetCursor(), wait);
    SetCursor(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Screens, WaitCursorTest, ce::testing::PortraitScreens(), ce::testing::ScreenName);

}  // namespace
