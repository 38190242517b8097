// SHFullScreen: a window in front hides the taskbar, its Start icon or the input panel's
// button; the taskbar comes back as soon as another window is in front.
#include <aygshell.h>

#include "tests/shell/shell_fixture.h"
#include "tests/support/screen_size.h"

namespace {

using shell_test::ShellTest;

constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

class FullScreenTest : public ce::testing::ScreenSizeTest<ShellTest> {
protected:
    static HWND Bar() { return FindWindowW(ce::kTaskbarClass, nullptr); }
    static HWND Menu() { return FindWindowW(ce::kStartMenuClass, ce::kStartMenuTitle); }
    void SetUp() override {
        ScreenSizeTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = u"FullPage";
        ASSERT_TRUE(RegisterClassW(&wc));
    }
    // A window over the whole screen, in front, painted white.
    HWND MakeFullScreen(const WCHAR* title) {
        HWND w = CreateWindowExW(0, u"FullPage", title, WS_VISIBLE, 0, 0, Width(), Height(), nullptr, nullptr,
                                 nullptr, nullptr);
        SetForegroundWindow(w);
        Settle();
        return w;
    }
    static void Settle() {
        ce::probe::RunFor(30);
        ce::testing::PumpMessages();
        ce::probe::RunFor(30);
    }
};

TEST_P(FullScreenTest, HidingTheTaskbarLetsAFullScreenWindowCoverTheTop) {
    HWND page = MakeFullScreen(u"Page");
    ASSERT_TRUE(Bar());
    EXPECT_TRUE(IsWindowVisible(Bar()));
    EXPECT_EQ(ce::probe::ScreenPixel(Width() / 2, 2), ce::kTaskbarColour);  // the bar is in front of it

    EXPECT_TRUE(SHFullScreen(page, SHFS_HIDETASKBAR | SHFS_HIDESTARTICON));
    Settle();
    EXPECT_FALSE(IsWindowVisible(Bar()));
    EXPECT_EQ(ce::probe::ScreenPixel(Width() / 2, 2), kWhite);
    EXPECT_EQ(ce::probe::ScreenPixel(5, 5), kWhite);
    // A tap at the top is the window's now.
    EXPECT_EQ(WindowFromPoint(POINT{Width() / 2, 2}), page);

    // Another window in front brings the bar back; the full-screen one in front hides it again.
    HWND other = MakeFullScreen(u"Other");
    EXPECT_TRUE(IsWindowVisible(Bar()));
    EXPECT_EQ(ce::probe::ScreenPixel(Width() / 2, 2), ce::kTaskbarColour);
    SetForegroundWindow(page);
    Settle();
    EXPECT_FALSE(IsWindowVisible(Bar()));
    // Gone: the bar is back.
    DestroyWindow(page);
    Settle();
    EXPECT_EQ(GetForegroundWindow(), other);
    EXPECT_TRUE(IsWindowVisible(Bar()));
    EXPECT_EQ(ce::probe::ScreenPixel(Width() / 2, 2), ce::kTaskbarColour);
    DestroyWindow(other);
}

TEST_P(FullScreenTest, ShowTaskbarUndoesHideAndTheTraceSeesTheBarGoAndCome) {
    HWND page = MakeFullScreen(u"Page");
    device().TraceLog().Clear();
    SHFullScreen(page, SHFS_HIDETASKBAR);
    Settle();
    EXPECT_FALSE(IsWindowVisible(Bar()));
    SHFullScreen(page, SHFS_SHOWTASKBAR);
    Settle();
    EXPECT_TRUE(IsWindowVisible(Bar()));
    std::vector<std::string> ops;
    for (const auto& e : Events("window"))
        if (e.Text("class") == "HHTaskBar") ops.push_back(e.Text("op"));
    EXPECT_EQ(ops, (std::vector<std::string>{"hide", "show"}));
    DestroyWindow(page);
}

TEST_P(FullScreenTest, WithoutTheStartIconTheBarStaysButStartDoesNothing) {
    HWND page = MakeFullScreen(u"Page");
    int s = Scale();
    SHFullScreen(page, SHFS_HIDESTARTICON);
    Settle();
    EXPECT_TRUE(IsWindowVisible(Bar()));
    Tap(10 * s, 10 * s);
    Settle();
    EXPECT_FALSE(Menu());
    // The Start area is plain bar colour: no letters.
    RECT start{0, 0, ce::kStartWidth * s, 26 * s};
    for (COLORREF p : ce::probe::ScreenPixels(start)) ASSERT_EQ(p, ce::kTaskbarColour);
    SHFullScreen(page, SHFS_SHOWSTARTICON);
    Settle();
    int lit = 0;
    for (COLORREF p : ce::probe::ScreenPixels(start)) lit += p != ce::kTaskbarColour;
    EXPECT_GT(lit, 10);
    Tap(10 * s, 10 * s);
    Settle();
    EXPECT_TRUE(Menu());
    DestroyWindow(page);
}

TEST_P(FullScreenTest, OnlyATopLevelWindowMayAsk) {
    HWND page = MakeFullScreen(u"Page");
    HWND child = CreateWindowExW(0, u"FullPage", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, page, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(child);
    EXPECT_FALSE(SHFullScreen(child, SHFS_HIDETASKBAR));
    EXPECT_FALSE(SHFullScreen(HWND(0x1234), SHFS_HIDETASKBAR));
    Settle();
    EXPECT_TRUE(IsWindowVisible(Bar()));
    DestroyWindow(page);
}

INSTANTIATE_TEST_SUITE_P(Screens, FullScreenTest, ce::testing::PortraitScreens(), ce::testing::ScreenName);

}  // namespace
