// Shell_NotifyIcon: the record's layout, what the taskbar keeps, the trace, and taps.
#include <cstddef>

#include "tests/shell/shell_fixture.h"
#include "tests/support/last_error.h"
#include "tests/support/screen_size.h"

namespace {

using shell_test::kCallback;
using shell_test::ShellTest;

// Programs fill this record themselves, so its layout is fixed: six 4-byte fields, then 64
// characters of 2 bytes, 24 + 128 = 152. A handle 8 bytes wide would push the fields behind it
// away: hWnd at 4 must leave uID at 8.
TEST(NotifyIconLayout, TheRecordKeepsTheDevicesOffsets) {
    EXPECT_EQ(sizeof(NOTIFYICONDATA), 152u);
    const std::pair<size_t, size_t> fields[] = {{offsetof(NOTIFYICONDATA, cbSize), 0},
                                                {offsetof(NOTIFYICONDATA, hWnd), 4},
                                                {offsetof(NOTIFYICONDATA, uID), 8},
                                                {offsetof(NOTIFYICONDATA, uFlags), 12},
                                                {offsetof(NOTIFYICONDATA, uCallbackMessage), 16},
                                                {offsetof(NOTIFYICONDATA, hIcon), 20},
                                                {offsetof(NOTIFYICONDATA, szTip), 24}};
    for (auto [actual, expected] : fields) EXPECT_EQ(actual, expected);
}

// The list of steps is used twice: to make the calls, then to compare the trace with it entry by
// entry, refused calls included. Icon 1 is added and deleted, so icon 2 is left.
TEST_F(ShellTest, AddModifyDeleteAreKeyedByWindowAndIdAndTraced) {
    struct Step {
        DWORD message;
        UINT id;
        BOOL ok;
        const char* op;
    };
    const Step steps[] = {
        {NIM_ADD, 1, TRUE, "add"},        {NIM_ADD, 1, FALSE, "add"},       {NIM_ADD, 2, TRUE, "add"},
        {NIM_MODIFY, 2, TRUE, "modify"},  {NIM_MODIFY, 3, FALSE, "modify"}, {NIM_DELETE, 1, TRUE, "delete"},
        {NIM_DELETE, 1, FALSE, "delete"}, {NIM_MODIFY, 1, FALSE, "modify"},
    };
    for (const Step& s : steps) {
        NOTIFYICONDATA d = Data(s.id);
        // The text differs by message, so the tip that is left shows whether the modify took
        // effect.
        wcscpy(d.szTip, s.message == NIM_MODIFY ? u"Changed" : u"Tip");
        EXPECT_EQ(Shell_NotifyIcon(s.message, &d), s.ok) << s.op << " " << s.id;
    }
    auto icons = ce::probe::NotifyIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].id, 2u);
    EXPECT_EQ(icons[0].owner, owner_);
    EXPECT_EQ(icons[0].tip, u"Changed");
    EXPECT_TRUE(icons[0].hasImage);

    auto events = Events("tray");
    ASSERT_EQ(events.size(), std::size(steps));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].Text("op"), steps[i].op);
        EXPECT_EQ(events[i].Number("id"), steps[i].id);
        EXPECT_EQ(events[i].Number("hwnd"), static_cast<int64_t>(owner_.value));
        EXPECT_EQ(Ok(events[i]), steps[i].ok == TRUE) << i;
    }
}

TEST_F(ShellTest, TheSameIdOfAnotherWindowIsAnotherIcon) {
    HWND other = CreateWindowExW(0, shell_test::kOwnerClass, u"Other", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr,
                                 nullptr, nullptr);
    // Both records carry id 1; the window handle is what sets them apart.
    NOTIFYICONDATA a = Data(1), b = Data(1);
    b.hWnd = other;
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &a));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &b));
    EXPECT_EQ(ce::probe::NotifyIcons().size(), 2u);
    // A window that goes takes its icons with it.
    DestroyWindow(other);
    auto icons = ce::probe::NotifyIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].owner, owner_);
}

// Icon 5 is there to survive: the duplicate and the bad modify aim at it, and after all the
// failures it must still be the single icon, with its image and tip.
TEST_F(ShellTest, BadRequestsFailAndChangeNothing) {
    NOTIFYICONDATA good = Data(5);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &good));
    struct Case {
        const char* what;
        DWORD message;
        NOTIFYICONDATA data;
        bool nullData;
        DWORD error;
    };
    NOTIFYICONDATA small = Data(6);
    small.cbSize = 88;
    NOTIFYICONDATA noWindow = Data(7);
    noWindow.hWnd = HWND(0x7770u);
    // With NIF_ICON alone, the bad handle is the one thing this modify asks to change.
    NOTIFYICONDATA badIcon = Data(5, NIF_ICON);
    badIcon.hIcon = HICON(owner_.value);  // a handle, but no icon
    const Case cases[] = {
        {"null record", NIM_ADD, {}, true, ERROR_INVALID_PARAMETER},
        {"wrong size", NIM_ADD, small, false, ERROR_INVALID_PARAMETER},
        {"unknown message", 7, Data(8), false, ERROR_INVALID_PARAMETER},
        {"no such window", NIM_ADD, noWindow, false, ERROR_INVALID_WINDOW_HANDLE},
        {"not an icon", NIM_MODIFY, badIcon, false, ERROR_INVALID_HANDLE},
        {"duplicate", NIM_ADD, good, false, ERROR_ALREADY_EXISTS},
    };
    // Taken by copy, because the call wants a record it may write to and the table is const.
    for (Case c : cases) {
        // Clears what an earlier case left, so a call that sets no error can't pass on the old
        // one.
        SetLastError(0);
        EXPECT_FALSE(Shell_NotifyIcon(c.message, c.nullData ? nullptr : &c.data)) << c.what;
        EXPECT_LAST_ERROR(c.error) << c.what;
    }
    auto icons = ce::probe::NotifyIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_TRUE(icons[0].hasImage);  // the failed modify kept the image
    EXPECT_EQ(icons[0].tip, u"Tip");
}

using ScreensTest = ce::testing::ScreenSizeTest<ShellTest>;

// The callback's wParam is the icon's id and its lParam the mouse message. Callbacks() empties the
// queue, so the second comparison sees the second tap alone.
TEST_P(ScreensTest, ATapOnAnIconPostsDownThenUpToItsOwner) {
    NOTIFYICONDATA first = Data(11), second = Data(12);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &first));
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &second));
    auto icons = ce::probe::NotifyIcons();
    ASSERT_EQ(icons.size(), 2u);
    int s = Scale();
    // Right to left from the top right corner, 16 pixels each at this scale.
    for (const auto& icon : icons) {
        EXPECT_EQ(icon.screen.right - icon.screen.left, 16 * s);
        EXPECT_EQ(icon.screen.bottom - icon.screen.top, 16 * s);
        EXPECT_GE(icon.screen.top, 0);
        EXPECT_LE(icon.screen.bottom, 26 * s);
    }
    // The icon added first sits rightmost. Right edges are exclusive, so the two icons may touch
    // but not overlap.
    EXPECT_GT(icons[0].screen.left, icons[1].screen.right - 1);
    EXPECT_GT(icons[0].screen.right, Width() - 20 * s);

    TapCentre(icons[1].screen);
    using Call = std::pair<WPARAM, LPARAM>;
    EXPECT_EQ(Callbacks(), (std::vector<Call>{{12, WM_LBUTTONDOWN}, {12, WM_LBUTTONUP}}));
    TapCentre(icons[0].screen);
    EXPECT_EQ(Callbacks(), (std::vector<Call>{{11, WM_LBUTTONDOWN}, {11, WM_LBUTTONUP}}));
    // The taskbar never takes the foreground from the window that has it.
    EXPECT_NE(GetForegroundWindow(), FindWindowW(ce::kTaskbarClass, nullptr));
}

TEST_P(ScreensTest, TheIconIsPaintedFromItsPixels) {
    NOTIFYICONDATA d = Data(3);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &d));
    // Gives the taskbar time to paint before the screen is read.
    ce::probe::RunFor(50);
    auto icons = ce::probe::NotifyIcons();
    ASSERT_EQ(icons.size(), 1u);
    int painted = 0;
    for (int y = icons[0].screen.top; y < icons[0].screen.bottom; ++y)
        for (int x = icons[0].screen.left; x < icons[0].screen.right; ++x)
            if (ce::probe::ScreenPixel(x, y) != ce::kTaskbarColour) ++painted;
    // The square has 256 pixels at scale 1, and more than 16 of them must differ from the bar; at
    // scale 2 it is more than 32 of 1024.
    EXPECT_GT(painted, 16 * Scale());
    // Deleted, its place shows the bar again (the clock moves right, over part of it).
    ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &d));
    ce::probe::RunFor(50);
    // The list was fetched before the delete, so it still knows where the icon was.
    RECT r = icons[0].screen;
    int bar = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) bar += ce::probe::ScreenPixel(x, y) == ce::kTaskbarColour;
    EXPECT_GT(bar, (r.right - r.left) * (r.bottom - r.top) / 2);
    // The total less painted is how much bar showed around the icon before. With 256 pixels and
    // 100 painted, more than 156 must be bar now; the check above asks for more than 128 in any
    // case.
    EXPECT_GT(bar, (r.right - r.left) * (r.bottom - r.top) - painted);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensTest, ce::testing::PortraitScreens(), ce::testing::ScreenName);

class NoTaskbarTest : public ShellTest {
protected:
    // SetUp asks this before it touches the registry or restarts the shell, so both are skipped
    // here.
    bool WithTaskbar() override { return false; }
};

TEST_F(NoTaskbarTest, WithoutTheTaskbarIconsCannotBeAdded) {
    EXPECT_FALSE(FindWindowW(ce::kTaskbarClass, nullptr));
    NOTIFYICONDATA d = Data(1);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &d));
    EXPECT_TRUE(ce::probe::NotifyIcons().empty());
    // The refused add is traced too, with ok false.
    auto events = Events("tray");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(Ok(events[0]));
}

}  // namespace
