// The screen: its size on each kind of device, the orientation changes of the display
// driver, system metrics and what a device context reports.
#include <cstddef>

#include "tests/gwes/gwes_fixture.h"
#include "tests/support/screen_size.h"

namespace {

using gwes_test::GwesTest;
using gwes_test::Log;

// The orientation is the last DWORD of the structure, 188 + 4 = 192. A caller whose dmSize is
// smaller has no room for it, which the BADPARAM check further down relies on.
static_assert(sizeof(DEVMODEW) == 192);
static_assert(offsetof(DEVMODEW, dmDisplayOrientation) == 188);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmSize) == 68);

class DisplayTest : public GwesTest {
protected:
    // Everything not passed in stays zero. dmFields tells the driver which members to read, so a
    // test that sets a size must also name it there.
    static DEVMODEW Mode(DWORD fields, DWORD orientation = 0) {
        DEVMODEW m{};
        m.dmSize = sizeof m;
        m.dmFields = fields;
        m.dmDisplayOrientation = orientation;
        return m;
    }
    // CDS_TEST makes the call a query: it applies nothing and writes the present orientation into
    // the structure. The 0xDEAD put there first would show up in the caller's comparison if the
    // call succeeded without writing the field.
    static DWORD Current() {
        DEVMODEW m = Mode(DM_DISPLAYORIENTATION, 0xDEAD);
        EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &m, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
        return m.dmDisplayOrientation;
    }
    // Reads the size from a screen context and checks it against the system metrics, so each test
    // that calls this also proves that the two sources agree after a turn.
    static SIZE Screen() {
        HDC dc = GetDC(nullptr);
        SIZE s{GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
        EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
        EXPECT_EQ(s.cx, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_EQ(s.cy, GetSystemMetrics(SM_CYSCREEN));
        return s;
    }
};

TEST_F(DisplayTest, OrientationCyclesSwapTheScreenAndTellTopLevelWindows) {
    HWND w = Make(WS_VISIBLE, u"Rotating");
    HWND child = MakeAt(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w);
    Pump();
    EXPECT_EQ(Current(), static_cast<DWORD>(DMDO_0));
    struct Step {
        DWORD orientation;
        LONG width, height;
    };
    // Each quarter turn swaps the sides of the 240x320 screen. The last step returns to DMDO_0,
    // which the repeated request after the loop depends on.
    const Step steps[] = {
        {DMDO_90, 320, 240}, {DMDO_180, 240, 320}, {DMDO_270, 320, 240}, {DMDO_0, 240, 320}};
    HWND desktop = GetDesktopWindow();
    for (const Step& s : steps) {
        Log().Clear();
        DEVMODEW m = Mode(DM_DISPLAYORIENTATION, s.orientation);
        ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &m, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
        EXPECT_EQ(Current(), s.orientation);
        SIZE size = Screen();
        EXPECT_EQ(size.cx, s.width);
        EXPECT_EQ(size.cy, s.height);
        // Log().Clear() does not touch the device trace, which grows over the whole test, so the
        // newest event is the one for this step.
        auto events = Events("display");
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().Number("orientation"), s.orientation);
        EXPECT_EQ(events.back().Number("width"), s.width);
        EXPECT_EQ(events.back().Number("height"), s.height);
        // Nothing is pumped between the change and this check, so the message must have reached
        // the window procedure before ChangeDisplaySettingsEx returned.
        auto changes = Log().Named(WM_SETTINGCHANGE, w);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].wParam, static_cast<WPARAM>(SETTINGCHANGE_RESET));
        EXPECT_TRUE(Log().Named(WM_SETTINGCHANGE, child).empty());
        // The shell lays its desktop over the new screen.
        RECT r{};
        // The desktop window is resized separately from the call itself, so the test runs the
        // device until the new rectangle appears instead of checking it at once.
        EXPECT_TRUE(ce::probe::RunUntil(
            [&] { return GetWindowRect(desktop, &r) && r.right == s.width && r.bottom == s.height; }, 1000));
    }
    // One event for each of the four steps: the CDS_TEST calls made by Current() leave no trace.
    EXPECT_EQ(Events("display").size(), 4u);

    // Asking for the orientation it already has changes nothing.
    DEVMODEW same = Mode(DM_DISPLAYORIENTATION, DMDO_0);
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &same, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Events("display").size(), 4u);
}

TEST_F(DisplayTest, BadRequestsChangeNothing) {
    // On Windows CE the turned orientations are the single bits 1, 2 and 4. So 3 and 5 combine two
    // of them, and 8 lies beyond the last.
    for (DWORD bad : {3u, 5u, 8u, 0xFFFFFFFFu}) {
        DEVMODEW m = Mode(DM_DISPLAYORIENTATION, bad);
        EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &m, nullptr, 0, nullptr), DISP_CHANGE_BADMODE) << bad;
    }
    DEVMODEW small = Mode(DM_DISPLAYORIENTATION, DMDO_90);
    // A size of 124 ends well before offset 188, so the orientation named in dmFields lies outside
    // the structure the caller claims to have passed.
    small.dmSize = 124;
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &small, nullptr, 0, nullptr), DISP_CHANGE_BADPARAM);
    DEVMODEW size = Mode(DM_PELSWIDTH, 0);
    // The screen is 240 wide and a mode change can only turn it, so a width of 800 is refused as a
    // mode, not as a bad parameter.
    size.dmPelsWidth = 800;
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &size, nullptr, 0, nullptr), DISP_CHANGE_BADMODE);
    // Naming the size it will have is fine.
    DEVMODEW turn = Mode(DM_DISPLAYORIENTATION | DM_PELSWIDTH | DM_PELSHEIGHT, DMDO_90);
    // The size is compared with the screen as it will be after the turn: 320x240 is accepted while
    // the screen still measures 240x320.
    turn.dmPelsWidth = 320;
    turn.dmPelsHeight = 240;
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &turn, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Current(), static_cast<DWORD>(DMDO_90));
    // The single event belongs to the accepted turn, which shows that the six refused requests
    // before it left none.
    EXPECT_EQ(Events("display").size(), 1u);

    // This query returns the set of supported turns as a mask in dmDisplayOrientation. It does not
    // give the current orientation, which is DMDO_90 at this point.
    DEVMODEW query = Mode(DM_DISPLAYQUERYORIENTATION);
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &query, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(query.dmDisplayOrientation, static_cast<DWORD>(DMDO_90 | DMDO_180 | DMDO_270));
}

TEST_F(DisplayTest, TheStylusMapsOntoTheTurnedScreen) {
    DEVMODEW m = Mode(DM_DISPLAYORIENTATION, DMDO_90);
    ChangeDisplaySettingsEx(nullptr, &m, nullptr, 0, nullptr);
    // 65535 is the far end of the absolute range on both axes whatever the orientation. It must
    // land on the last pixel of the turned screen, 320 - 1 and 240 - 1.
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, 65535, 65535, 0, 0);
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 319);
    EXPECT_EQ(p.y, 239);
    // CW_USEDEFAULT fills the landscape screen below the taskbar.
    HWND w = Make(0, u"Wide");
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 240);
}

TEST_F(DisplayTest, DeviceContextsAndMetricsDescribeTheScreen) {
    SIZE s = Screen();
    EXPECT_EQ(s.cx, 240);
    EXPECT_EQ(s.cy, 320);
    HWND w = Make(WS_VISIBLE, u"Dc");
    HDC dc = GetDC(w);
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 240);  // a window's context still reports the screen
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 16);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    // A handle that GetDC never returned is refused with 0, as is a second release of a real one
    // below.
    EXPECT_EQ(ReleaseDC(nullptr, HDC(0x123458u)), 0);
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    EXPECT_EQ(ReleaseDC(w, dc), 0);  // already released
    // A released context no longer answers for the screen: the width that read 240 above is now 0.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
    EXPECT_FALSE(GetDC(HWND(0x55550u)));
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 26);
    // The height left for a full-screen window is the screen less the 26-pixel bar, 294 here.
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 320 - 26);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 13);
    EXPECT_EQ(GetSystemMetrics(9999), 0);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    // Colour constants may carry SYS_COLOR_INDEX_FLAG. The lookup has to give the same colour with
    // the flag set as for the bare index.
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT | SYS_COLOR_INDEX_FLAG), RGB(0, 0, 0));
}

class VgaDisplayTest : public DisplayTest {
protected:
    ce::DeviceConfig Config() override { return ce::testing::WithScreen(640, 480); }
};

TEST_F(VgaDisplayTest, ALandscapeVgaScreenDoublesTheShellSizes) {
    SIZE s = Screen();
    EXPECT_EQ(s.cx, 640);
    EXPECT_EQ(s.cy, 480);
    HDC dc = GetDC(nullptr);
    // Resolution and caption height double together: 192 is 2 * 96 and 52 is 2 * 26.
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 192);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 52);
    // Orientation is relative to the configured screen, so turning a device that starts as 640x480
    // gives a portrait screen, the reverse of the QVGA case.
    DEVMODEW m = Mode(DM_DISPLAYORIENTATION, DMDO_270);
    ChangeDisplaySettingsEx(nullptr, &m, nullptr, 0, nullptr);
    s = Screen();
    EXPECT_EQ(s.cx, 480);
    EXPECT_EQ(s.cy, 640);
}

}  // namespace
