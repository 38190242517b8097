// The taskbar's place on the screen, the Start menu's way to Settings, and the Today screen.
#include "tests/shell/shell_fixture.h"
#include "tests/support/screen_size.h"

namespace {

using shell_test::ShellTest;

class TaskbarTest : public ce::testing::ScreenSizeTest<ShellTest> {
protected:
    static HWND Bar() { return FindWindowW(ce::kTaskbarClass, nullptr); }
    static HWND Menu() { return FindWindowW(ce::kStartMenuClass, ce::kStartMenuTitle); }
    static RECT RectOf(HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        return r;
    }
};

TEST_P(TaskbarTest, ItSitsAcrossTheTopInFrontOfEverything) {
    HWND bar = Bar();
    ASSERT_TRUE(bar);
    int s = Scale();
    EXPECT_TRUE(IsWindowVisible(bar));
    RECT r = RectOf(bar);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, Width());
    EXPECT_EQ(r.bottom, 26 * s);
    EXPECT_TRUE(GetWindowLongW(bar, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // A window that comes forward stays behind it, and keeps the foreground.
    ShowWindow(owner_, SW_SHOW);
    SetForegroundWindow(owner_);
    // GW_HWNDFIRST is the front of the z-order: being topmost keeps the bar there even after
    // owner_ has come forward.
    EXPECT_EQ(GetWindow(owner_, GW_HWNDFIRST), bar);
    EXPECT_EQ(GetForegroundWindow(), owner_);
    EXPECT_EQ(ce::probe::ScreenPixel(Width() / 2, 1), ce::kTaskbarColour);
    // The bar's last row: 25 at scale 1, 51 at scale 2.
    EXPECT_EQ(ce::probe::ScreenPixel(Width() / 2, 26 * s - 1), ce::kTaskbarColour);

    // It turns with the screen.
    DEVMODEW m{};
    m.dmSize = sizeof m;
    m.dmFields = DM_DISPLAYORIENTATION;
    m.dmDisplayOrientation = DMDO_90;
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &m, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    // The bar may follow the turn a little later, so the test waits. Width() is read again on each
    // pass and so gives the turned screen's width.
    ASSERT_TRUE(ce::probe::RunUntil([&] { return RectOf(bar).right == Width(); }, 1000));
    r = RectOf(bar);
    // A quarter turn makes the old height the new width: a 240 x 320 screen gets a bar 320 wide
    // and still 26 high.
    EXPECT_EQ(r.right, GetParam().second);
    EXPECT_EQ(r.bottom, 26 * s);
    ce::probe::RunFor(50);
    EXPECT_EQ(ce::probe::ScreenPixel(Width() - 1 - 60 * s, 2), ce::kTaskbarColour);
}

TEST_P(TaskbarTest, StartThenSettingsStartsTheControlPanel) {
    int s = Scale();
    Tap(10 * s, 10 * s);
    HWND menu = Menu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(IsWindowVisible(menu));
    EXPECT_EQ(RectOf(menu).top, 26 * s);
    // Start again closes it; once more opens it.
    Tap(10 * s, 10 * s);
    // Closing destroys the menu rather than hiding it, so the old handle is dead and the reopened
    // menu has to be looked up again.
    EXPECT_FALSE(IsWindow(menu));
    Tap(10 * s, 10 * s);
    menu = Menu();
    ASSERT_TRUE(menu);

    RECT r = RectOf(menu);
    // Entries are 24 * s high, so one entry and a half down is the middle of the second: 36 pixels
    // below the menu's top at scale 1.
    Tap(r.left + 20 * s, r.top + 24 * s + 12 * s);  // the second entry
    EXPECT_FALSE(IsWindow(menu));
    auto launches = Events("launch");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].Text("file"), "\\Windows\\ctlpnl.exe");
    EXPECT_TRUE(Ok(launches[0]));
    // The launch is already traced by now, but the program needs time to open its window.
    EXPECT_TRUE(ce::probe::RunUntil([] { return FindWindowW(u"CtlPnl", u"Settings") != nullptr; }, 2000));
}

TEST_P(TaskbarTest, TheMenuClosesWhenAnotherWindowComesForward) {
    int s = Scale();
    Tap(10 * s, 10 * s);
    HWND menu = Menu();
    ASSERT_TRUE(menu);
    // The menu takes the foreground when it opens; losing it to owner_ is what closes it, with
    // nothing launched.
    EXPECT_EQ(GetForegroundWindow(), menu);
    ShowWindow(owner_, SW_SHOW);
    SetForegroundWindow(owner_);
    ASSERT_TRUE(ce::probe::RunUntil([&] { return !IsWindow(menu); }, 1000));
    EXPECT_TRUE(Events("launch").empty());
}

TEST_P(TaskbarTest, TheOwnerRowLightsWhileTappedAndIsTraced) {
    HWND desktop = GetDesktopWindow();
    RECT client{};
    GetClientRect(desktop, &client);
    // The row comes from the shell's own layout function, so the test follows it at each screen
    // size.
    RECT row = ce::TodayOwnerRow(client.right, client.bottom);
    int x = row.right - 4, y = (row.top + row.bottom) / 2;  // beyond the text: the row's own colour
    COLORREF before = ce::probe::ScreenPixel(x, y);
    EXPECT_EQ(before, ce::kDesktopColour);
    Down(x, y);
    EXPECT_NE(ce::probe::ScreenPixel(x, y), ce::kDesktopColour);
    // Pressing lights the row but is no tap yet; the event comes with the release.
    EXPECT_TRUE(Events("today").empty());
    Up(x, y);
    ce::probe::RunFor(20);
    EXPECT_EQ(ce::probe::ScreenPixel(x, y), ce::kDesktopColour);
    auto today = Events("today");
    ASSERT_EQ(today.size(), 1u);
    EXPECT_EQ(today[0].Text("item"), "owner");
    // A tap elsewhere on the desktop is no tap on the row; the middle stays plain.
    Tap(client.right / 2, client.bottom / 2);
    EXPECT_EQ(Events("today").size(), 1u);
    EXPECT_EQ(ce::probe::ScreenPixel(100, 100), ce::kDesktopColour);
}

INSTANTIATE_TEST_SUITE_P(Screens, TaskbarTest, ce::testing::PortraitScreens(), ce::testing::ScreenName);

}  // namespace
