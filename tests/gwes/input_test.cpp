// Input: mouse_event on the touch panel (taps, drags, wheel, extra buttons, capture, the
// shell's tap-and-hold) and keybd_event (focus, the power key), on QVGA and VGA screens.
#include "tests/gwes/gwes_fixture.h"
#include "tests/support/screen_size.h"
#include "tests/support/stylus.h"

namespace {

using gwes_test::GwesTest;
using gwes_test::kHoldClass;
using gwes_test::kTestClass;
using gwes_test::Log;

using Sequence = std::vector<UINT>;

// The normalised absolute coordinate that lands on pixel p of a side of `size` pixels.
constexpr auto Abs = ce::testing::AbsoluteCoordinate;

// The helpers inject input in screen pixels and read back what the window procedure logged.
// Injection only queues the messages, so a test pumps before it looks at the log.
class InputTest : public GwesTest {
protected:
    int Width() { return GetSystemMetrics(SM_CXSCREEN); }
    int Height() { return GetSystemMetrics(SM_CYSCREEN); }
    // Width() and Height() are read at each call, so the same pixel arguments work on any screen
    // size. The press carries MOUSEEVENTF_MOVE to bring the pointer to the point first, and this
    // is why a window holding the capture sees a move before the button message.
    void Tap(int x, int y, DWORD down = MOUSEEVENTF_LEFTDOWN, DWORD up = MOUSEEVENTF_LEFTUP) {
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | down, Abs(x, Width()), Abs(y, Height()), 0, 0);
        mouse_event(MOUSEEVENTF_ABSOLUTE | up, Abs(x, Width()), Abs(y, Height()), 0, 0);
    }
    // Keeps the mouse messages of one window with their points in order. The coordinates are
    // extracted as signed values, because during a drag or a capture the point may lie left of or
    // above the client area.
    std::vector<std::pair<UINT, POINT>> Mouse(HWND hwnd) {
        std::vector<std::pair<UINT, POINT>> out;
        for (const auto& s : Log().All())
            if (s.hwnd == hwnd && s.message >= WM_MOUSEFIRST && s.message <= WM_MOUSELAST)
                out.emplace_back(s.message, POINT{GET_X_LPARAM(s.lParam), GET_Y_LPARAM(s.lParam)});
        return out;
    }
};

// A full-screen window with a button-sized child, as laid out on each screen.
struct Layout {
    HWND top, child;
};

// The top-level window starts below the taskbar, at y = 26 * scale. At scale 1 the child therefore
// covers screen pixels 10 to 59 across and 36 to 55 down, the figures that the taps in this file
// are built on.
Layout MakeLayout(int scale) {
    HWND top = CreateWindowExW(0, kTestClass, u"Main", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, kTestClass, u"Button", WS_CHILD | WS_VISIBLE, 10 * scale, 10 * scale,
                                 50 * scale, 20 * scale, top, HMENU(1u), nullptr, nullptr);
    return {top, child};
}

struct TapCase {
    int x, y;    // screen, in units of the QVGA screen (scaled on VGA)
    bool child;  // lands on the child (else on the top-level window)
    int cx, cy;  // client coordinates expected, QVGA units
};

// For the top-level window the client point is the screen point less (0, 26), for the child less
// (10, 36). So (59, 55) gives (49, 19), the last pixel of a 50x20 child. On VGA that tap is sent
// to (118, 110), while the child reaches to (119, 111).
const TapCase kTaps[] = {
    {100, 100, false, 100, 74},  // the middle of the main window
    {0, 26, false, 0, 0},        // its first pixel, just below the taskbar
    {15, 40, true, 5, 4},        // on the child
    {10, 36, true, 0, 0},        // the child's first pixel
    {59, 55, true, 49, 19},      // its last one
    {60, 56, false, 60, 30},     // just past it
};

// This is a free function and cannot call the fixture's protected helpers, so the tests pass them
// in as callables. The same table then serves both screens, with every coordinate multiplied by
// scale.
void CheckTaps(InputTest& test, int scale, std::function<void(int, int)> tap, std::function<void()> pump,
               std::function<std::vector<std::pair<UINT, POINT>>(HWND)> mouse) {
    Layout l = MakeLayout(scale);
    pump();
    for (const TapCase& c : kTaps) {
        // Without this the messages of the previous case would be counted with those of the next.
        Log().Clear();
        tap(c.x * scale, c.y * scale);
        pump();
        HWND target = c.child ? l.child : l.top;
        auto got = mouse(target);
        // Exactly a press and a release: the move that is part of the tap gives no WM_MOUSEMOVE
        // when no button is down. This must be an ASSERT because the entries are indexed below.
        ASSERT_EQ(got.size(), 2u) << c.x << "," << c.y;
        EXPECT_EQ(got[0].first, static_cast<UINT>(WM_LBUTTONDOWN));
        EXPECT_EQ(got[1].first, static_cast<UINT>(WM_LBUTTONUP));
        // A pixel of a scaled screen corresponds to the scaled client coordinate.
        EXPECT_EQ(got[0].second.x, c.cx * scale) << c.x << "," << c.y;
        EXPECT_EQ(got[0].second.y, c.cy * scale) << c.x << "," << c.y;
        EXPECT_TRUE(mouse(c.child ? l.top : l.child).empty());
        auto downs = Log().Named(WM_LBUTTONDOWN, target);
        // wParam holds the buttons that are down after the event, so the press reports MK_LBUTTON
        // and the release reports 0.
        EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
        EXPECT_EQ(Log().Named(WM_LBUTTONUP, target)[0].wParam, 0u);
    }
}

TEST_F(InputTest, TapsReachTheWindowUnderTheStylusOnAQvgaScreen) {
    CheckTaps(
        *this, 1, [this](int x, int y) { Tap(x, y); }, [] { Pump(); }, [this](HWND h) { return Mouse(h); });
}

class VgaInputTest : public InputTest {
protected:
    ce::DeviceConfig Config() override { return ce::testing::WithScreen(480, 640); }
};

TEST_F(VgaInputTest, TapsReachTheWindowUnderTheStylusOnAVgaScreen) {
    // Confirms that the wider screen is in effect, because a scale of 2 would send the taps to the
    // wrong places on a 240-pixel one.
    EXPECT_EQ(Width(), 480);
    CheckTaps(
        *this, 2, [this](int x, int y) { Tap(x, y); }, [] { Pump(); }, [this](HWND h) { return Mouse(h); });
}

TEST_F(InputTest, AbsoluteCoordinatesSpanTheScreen) {
    struct Case {
        DWORD dx, dy;
        LONG x, y;
    };
    // The values fit coordinate * size / 65536, rounded down: 32768 * 240 / 65536 is 120, and
    // 65535 gives 239. Out of range, 70000 stops at the far edge, while 0xFFFFFFFF counts as -1
    // and stops at 0.
    const Case cases[] = {{0, 0, 0, 0},
                          {65535, 65535, 239, 319},
                          {32768, 32768, 120, 160},
                          {70000, 0xFFFFFFFFu, 239, 0}};  // out of range: clamped
    for (const Case& c : cases) {
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, c.dx, c.dy, 0, 0);
        POINT p{};
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.x) << c.dx;
        EXPECT_EQ(p.y, c.y) << c.dy;
    }
    // Relative moves are pixels, and stop at the edges.
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, Abs(100, 240), Abs(100, 320), 0, 0);
    // The parameters are DWORDs, so a negative distance is passed in wrapped form and has to be
    // read back as signed: 100 - 30 = 70 and 100 + 25 = 125.
    mouse_event(MOUSEEVENTF_MOVE, static_cast<DWORD>(-30), 25, 0, 0);
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 70);
    EXPECT_EQ(p.y, 125);
    // From (70, 125) this would lead to (1070, -875). Each axis is clamped on its own, which
    // leaves (239, 0).
    mouse_event(MOUSEEVENTF_MOVE, 1000, static_cast<DWORD>(-1000), 0, 0);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 239);
    EXPECT_EQ(p.y, 0);
}

TEST_F(InputTest, EveryCallIsTracedWithItsArgumentsAndTime) {
    // Moves the device clock away from its start, so that the time check below can tell a real
    // timestamp from a zero.
    ce::probe::RunFor(25);
    mouse_event(MOUSEEVENTF_MOVE, static_cast<DWORD>(-3), 4, 0, 0);
    // The wheel distance travels in the data argument, and the trace must show it as -120 rather
    // than as a large unsigned number.
    mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-120), 0);
    keybd_event(VK_TSOFT1, 0x3B, KEYEVENTF_KEYUP, 0);
    auto moves = Events("mouse_event");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].t, 25u);
    EXPECT_EQ(moves[0].Number("flags"), MOUSEEVENTF_MOVE);
    EXPECT_EQ(moves[0].Number("dx"), -3);
    EXPECT_EQ(moves[0].Number("dy"), 4);
    EXPECT_EQ(moves[1].Number("data"), -120);
    auto keys = Events("keybd_event");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].Number("vk"), VK_TSOFT1);
    EXPECT_EQ(keys[0].Number("scan"), 0x3B);
    EXPECT_EQ(keys[0].Number("flags"), KEYEVENTF_KEYUP);
}

TEST_F(InputTest, ADragStaysWithTheWindowItStartedOn) {
    Layout l = MakeLayout(1);
    Pump();
    Log().Clear();
    // The press at (20, 40) is inside the child, at its client point (10, 4). From here on the
    // child owns the drag.
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, Abs(20, 240), Abs(40, 320), 0,
                0);
    mouse_event(MOUSEEVENTF_MOVE, 100, 50, 0, 0);  // far outside the child
    mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);     // no movement, no message
    // Neither a position nor MOUSEEVENTF_MOVE is given, so the button goes up where the pointer
    // already is, outside the child.
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_MOVE, 5, 5, 0, 0);  // nothing pressed: the panel has no hover
    Pump();
    auto got = Mouse(l.child);
    // Five calls give three messages: the move by (0, 0) and the move after the release produce
    // none.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(got[1].first, static_cast<UINT>(WM_MOUSEMOVE));
    // The drag went from (20, 40) by (100, 50) to screen point (120, 90). Less the child's origin
    // (10, 36), that is (110, 54).
    EXPECT_EQ(got[1].second.x, 110);  // client coordinates of the child, outside it
    EXPECT_EQ(got[1].second.y, 54);
    EXPECT_EQ(got[2].first, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(Log().Named(WM_MOUSEMOVE, l.child)[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_TRUE(Mouse(l.top).empty());
}

TEST_F(InputTest, CaptureTakesEveryMouseMessageUntilReleased) {
    Layout l = MakeLayout(1);
    HWND other = CreateWindowExW(0, kTestClass, u"Other", WS_POPUP | WS_VISIBLE, 0, 200, 240, 120, nullptr,
                                 nullptr, nullptr, nullptr);
    Pump();
    // SetCapture returns the previous captor, and there is none yet.
    EXPECT_FALSE(SetCapture(l.child));
    EXPECT_EQ(GetCapture(), l.child);
    Log().Clear();
    Tap(100, 250);  // over the other window
    Pump();
    auto got = Mouse(l.child);
    // One message more than an ordinary tap, since the captor also gets the move that precedes the
    // press. The point stays relative to the child although it is over another window: 100 - 10 =
    // 90 and 250 - 36 = 214.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, static_cast<UINT>(WM_MOUSEMOVE));  // the captor sees moves too
    EXPECT_EQ(got[1].first, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(got[1].second.x, 90);  // relative to the child's client area
    EXPECT_EQ(got[1].second.y, 214);
    EXPECT_TRUE(Mouse(other).empty());
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_FALSE(GetCapture());
    // No pump has run since ReleaseCapture, so the notice is delivered during that call.
    EXPECT_FALSE(Log().Named(WM_CAPTURECHANGED, l.child).empty());
    Log().Clear();
    // The same tap again, now routed by position, reaches the popup that covers y from 200 to 319.
    Tap(100, 250);
    Pump();
    EXPECT_EQ(Mouse(other).size(), 2u);
    EXPECT_TRUE(Mouse(l.child).empty());
}

TEST_F(InputTest, HiddenAndDisabledWindowsAreSkipped) {
    Layout l = MakeLayout(1);
    Pump();
    EnableWindow(l.child, FALSE);
    Log().Clear();
    Tap(15, 40);
    Pump();
    EXPECT_TRUE(Mouse(l.child).empty());
    auto got = Mouse(l.top);  // a disabled control leaves the tap to its parent
    ASSERT_EQ(got.size(), 2u);
    // The parent gets the point in its own client coordinates, 40 - 26 = 14 down, not in those of
    // the disabled child.
    EXPECT_EQ(got[0].second.x, 15);
    EXPECT_EQ(got[0].second.y, 14);

    // The child is enabled again once it is hidden, so that being hidden is the only reason left
    // for it to be skipped.
    ShowWindow(l.child, SW_HIDE);
    EnableWindow(l.child, TRUE);
    Log().Clear();
    Tap(15, 40);
    Pump();
    EXPECT_TRUE(Mouse(l.child).empty());
    EXPECT_EQ(Mouse(l.top).size(), 2u);

    // A disabled top-level window swallows the tap: nothing behind it sees it.
    EnableWindow(l.top, FALSE);
    Log().Clear();
    Tap(100, 100);
    Pump();
    EXPECT_TRUE(Mouse(l.top).empty());
    EXPECT_TRUE(Mouse(l.child).empty());
}

TEST_F(InputTest, TappingAWindowBringsItForward) {
    // The back window covers y from 26 to 319 and the front one only up to 125, so a tap at y =
    // 200 can hit only the back one.
    HWND back = CreateWindowExW(0, kTestClass, u"Back", WS_POPUP | WS_VISIBLE, 0, 26, 240, 294, nullptr,
                                nullptr, nullptr, nullptr);
    HWND front = CreateWindowExW(0, kTestClass, u"Front", WS_POPUP | WS_VISIBLE, 0, 26, 240, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    Pump();
    EXPECT_EQ(GetForegroundWindow(), front);
    Tap(100, 200);  // below the front window
    Pump();
    EXPECT_EQ(GetForegroundWindow(), back);
    // Activation also changes the stacking: the tapped window is now first in the order, above the
    // one created after it.
    EXPECT_EQ(GetWindow(back, GW_HWNDFIRST), back);
}

TEST_F(InputTest, WheelGoesToTheFocusWindowWithItsSignedDelta) {
    Layout l = MakeLayout(1);
    Pump();
    SetFocus(l.child);
    // Parks the pointer at (200, 300), well outside the child, so that wheel messages arriving
    // there can only be explained by the focus.
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, Abs(200, 240), Abs(300, 320), 0, 0);
    Log().Clear();
    mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-240), 0);
    mouse_event(MOUSEEVENTF_WHEEL, 0, 0, 120, 0);
    Pump();
    auto wheels = Log().Named(WM_MOUSEWHEEL, l.child);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), -240);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[1].wParam), 120);
    // Wheel messages carry the screen point, unlike the button messages, which carry client
    // points.
    EXPECT_EQ(GET_X_LPARAM(wheels[0].lParam), 200);  // screen coordinates
    EXPECT_EQ(GET_Y_LPARAM(wheels[0].lParam), 300);
    // The child passes it on to its parent through the default procedure.
    EXPECT_EQ(Log().Named(WM_MOUSEWHEEL, l.top).size(), 2u);

    // With no focus, the foreground window gets it.
    SetFocus(nullptr);
    Log().Clear();
    mouse_event(MOUSEEVENTF_WHEEL, 0, 0, 120, 0);
    Pump();
    EXPECT_TRUE(Log().Named(WM_MOUSEWHEEL, l.child).empty());
    // One message here, against one for each turn passed up by the child before: it arrived
    // directly, as the child's log is empty.
    EXPECT_EQ(Log().Named(WM_MOUSEWHEEL, l.top).size(), 1u);
}

TEST_F(InputTest, RightAndMiddleButtonsReachTheWindowUnderThePoint) {
    Layout l = MakeLayout(1);
    Pump();
    struct Case {
        DWORD down, up;
        UINT downMessage, upMessage;
        WPARAM keys;
    };
    const Case cases[] = {
        {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
        {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
    };
    // Each button must behave like the left one, with its own messages and key flag. The tap at
    // (30, 45) is (20, 9) in the child.
    for (const Case& c : cases) {
        Log().Clear();
        Tap(30, 45, c.down, c.up);
        Pump();
        auto got = Mouse(l.child);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].first, c.downMessage);
        EXPECT_EQ(got[1].first, c.upMessage);
        EXPECT_EQ(got[0].second.x, 20);
        EXPECT_EQ(got[0].second.y, 9);
        EXPECT_EQ(Log().Named(c.downMessage, l.child)[0].wParam, c.keys);
        EXPECT_EQ(Log().Named(c.upMessage, l.child)[0].wParam, 0u);
        // No window is named, so this searches the messages of all windows for a stray left press.
        EXPECT_TRUE(Log().Named(WM_LBUTTONDOWN).empty());
    }
}

class HoldTest : public InputTest {
protected:
    // Down, `holdMs` of device time with an optional move, up; what the window received.
    Sequence Hold(HWND target, int x, int y, uint64_t holdMs, int drift = 0) {
        // Each call stands alone, so holds can follow one another on the same window. The
        // coordinates are scaled for 240x320, which ties this helper to the QVGA screen.
        Log().Clear();
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, Abs(x, 240), Abs(y, 320),
                    0, 0);
        // The drift is a relative move made while the button is down, before any time passes, so
        // the whole hold is spent at the moved point.
        if (drift) mouse_event(MOUSEEVENTF_MOVE, static_cast<DWORD>(drift), 0, 0, 0);
        // Device time has to pass before the release, because the context menu depends on how long
        // the button stays down.
        ce::probe::RunFor(holdMs);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        Pump();
        Sequence s;
        // Keeps only the four messages that tell a tap, a hold and a drag apart, so the expected
        // sequences need not list anything else the window receives.
        for (UINT m : Log().Of(target))
            if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_CONTEXTMENU || m == WM_MOUSEMOVE)
                s.push_back(m);
        return s;
    }
};

TEST_F(HoldTest, HoldingStillGivesAContextMenuOnlyToWindowsThatAskedForIt) {
    HWND holder = CreateWindowExW(0, kHoldClass, u"Holder", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    Pump();
    // The menu comes while the stylus is still down, so it stands before the button-up.
    EXPECT_EQ(Hold(holder, 120, 200, 1000), (Sequence{WM_LBUTTONDOWN, WM_CONTEXTMENU, WM_LBUTTONUP}));
    auto menus = Log().Named(WM_CONTEXTMENU, holder);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].wParam, static_cast<WPARAM>(holder.value));
    // This is the screen point: as a client point the 200 would be 174.
    EXPECT_EQ(GET_X_LPARAM(menus[0].lParam), 120);  // the screen point
    EXPECT_EQ(GET_Y_LPARAM(menus[0].lParam), 200);
    auto gestures = Events("gesture");
    ASSERT_EQ(gestures.size(), 1u);
    EXPECT_EQ(gestures[0].Number("hwnd"), static_cast<int64_t>(holder.value));
    EXPECT_EQ(gestures[0].Number("x"), 120);

    EXPECT_EQ(Hold(holder, 120, 200, 100), (Sequence{WM_LBUTTONDOWN, WM_LBUTTONUP}));  // a tap
    // A drift of 3 pixels still counts as holding still, though the move itself is reported. With
    // 10 pixels below, the hold becomes a drag and the menu is dropped.
    EXPECT_EQ(Hold(holder, 120, 200, 1000, 3),
              (Sequence{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_CONTEXTMENU, WM_LBUTTONUP}));
    EXPECT_EQ(Hold(holder, 120, 200, 1000, 10),
              (Sequence{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));  // a drag
    // Two of the four holds so far ended in a menu, the still one and the one with the 3-pixel
    // drift, and each left one trace event.
    EXPECT_EQ(Events("gesture").size(), 2u);

    DestroyWindow(holder);
    HWND plain = Make(WS_VISIBLE, u"Plain");
    Pump();
    // The same hold on a class without CS_TAPANDHOLD gives a plain tap and adds no gesture event.
    EXPECT_EQ(Hold(plain, 120, 200, 1000), (Sequence{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(Events("gesture").size(), 2u);
}

TEST_F(InputTest, KeysGoToTheFocusWindowOfTheForegroundThread) {
    Layout l = MakeLayout(1);
    Pump();
    Log().Clear();
    keybd_event(VK_DOWN, 0x50, KEYEVENTF_EXTENDEDKEY, 0);
    keybd_event(VK_DOWN, 0x50, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
    Pump();
    EXPECT_EQ(Log().Of(l.top), (Sequence{WM_KEYDOWN, WM_KEYUP}));
    auto down = Log().Named(WM_KEYDOWN, l.top)[0];
    EXPECT_EQ(down.wParam, static_cast<WPARAM>(VK_DOWN));
    // lParam packs the repeat count 1, the scan code from bit 16 and the extended-key flag in bit
    // 24, which makes 0x01500001. The release adds bit 30 (was down before) and bit 31 (going up),
    // which makes 0xC1500001.
    EXPECT_EQ(static_cast<DWORD>(down.lParam), 1u | (0x50u << 16) | (1u << 24));
    auto up = Log().Named(WM_KEYUP, l.top)[0];
    EXPECT_EQ(static_cast<DWORD>(up.lParam), 1u | (0x50u << 16) | (1u << 24) | (1u << 30) | (1u << 31));

    SetFocus(l.child);
    Log().Clear();
    keybd_event('X', 0x2D, 0, 0);
    // The asynchronous state follows the injected key at once, while GetKeyState follows the
    // messages this thread has taken. Pumping between these two checks would remove the difference
    // they test. A negative value means the key is down.
    EXPECT_LT(GetAsyncKeyState('X'), 0);
    EXPECT_GE(GetKeyState('X'), 0);  // this thread has not taken the press yet
    MSG msg{};
    // Taking the message with PM_REMOVE is what brings this thread's key state up to date.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msg.hwnd, l.child);
    EXPECT_LT(GetKeyState('X'), 0);  // now it has
    // Queues the WM_CHAR that the log must show between the key-down and the key-up, so it has to
    // run before the release is injected.
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    keybd_event('X', 0x2D, KEYEVENTF_KEYUP, 0);
    EXPECT_GE(GetAsyncKeyState('X'), 0);
    Pump();
    EXPECT_EQ(Log().Of(l.child), (Sequence{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    EXPECT_TRUE(Log().Of(l.top).empty());

    // The desktop in front: keys go to the shell, not to this thread.
    SetForegroundWindow(GetDesktopWindow());
    // Cleared after the change of foreground, so that the messages about losing the activation do
    // not spoil the check that nothing arrives.
    Log().Clear();
    keybd_event('X', 0x2D, 0, 0);
    Pump();
    EXPECT_TRUE(Log().All().empty());
}

TEST_F(InputTest, ThePowerKeySuspendsTheDeviceAndReachesNoProgram) {
    HWND w = Make(WS_VISIBLE, u"Awake");
    Pump();
    Log().Clear();
    // Sets the clock to a known 70, so the time of the suspend event can be checked exactly.
    ce::probe::RunFor(70);
    keybd_event(VK_OFF, 0, 0, 0);
    keybd_event(VK_OFF, 0, KEYEVENTF_KEYUP, 0);
    Pump();
    EXPECT_TRUE(Log().Of(w).empty());
    std::vector<std::string> power;
    for (const auto& e : Events("power")) power.push_back(e.Text("op"));
    // One suspend for a press and a release: the key going up adds no further power event. Both
    // calls are still traced as keybd_event.
    EXPECT_EQ(power, (std::vector<std::string>{"boot", "suspend"}));
    EXPECT_EQ(Events("power").back().t, 70u);
    EXPECT_EQ(Events("keybd_event").size(), 2u);
}

}  // namespace

// Double taps: the second down on a window whose class has CS_DBLCLKS, soon enough and near
// enough to the first, comes as WM_LBUTTONDBLCLK.
class DoubleTapTest : public InputTest {
protected:
    // The base set-up must come first, since it prepares the device the class is registered on.
    // The class shares LoggingProc with the others, so its messages land in the same log.
    void SetUp() override {
        InputTest::SetUp();
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = gwes_test::LoggingProc;
        wc.lpszClassName = u"DoubleTaps";
        ASSERT_TRUE(RegisterClassW(&wc));
    }
    // Taps at each point, the downs `gapMs` apart; the button messages the window received.
    Sequence Taps(HWND target, const std::vector<POINT>& points, uint64_t gapMs) {
        Log().Clear();
        for (POINT p : points) {
            // The button goes up 10 ms after this, and the rest of gapMs follows the release, so
            // two downs are exactly gapMs apart. gapMs must be at least 10, because the
            // subtraction is unsigned.
            mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, Abs(p.x, 240), Abs(p.y, 320),
                        0, 0);
            ce::probe::RunFor(10);
            mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, Abs(p.x, 240), Abs(p.y, 320), 0, 0);
            ce::probe::RunFor(gapMs - 10);
        }
        Pump();
        Sequence s;
        for (UINT m : Log().Of(target))
            if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_LBUTTONDBLCLK) s.push_back(m);
        return s;
    }
};

TEST_F(DoubleTapTest, ASecondDownSoonAndNearIsADoubleTapForClassesThatAsk) {
    HWND dbl = CreateWindowExW(0, u"DoubleTaps", u"Doubles", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    Pump();
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 4);
    const Sequence twice{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    const Sequence apart{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
    struct Row {
        uint64_t gap;
        int dx, dy;
        const Sequence& expected;
    };
    // The time limit is inclusive: 500 ms still pairs and 510 does not. The width of 4 is centred
    // on the first tap, so an offset of 2 either way is near enough and 3 is not, on either axis.
    const Row rows[] = {
        {200, 0, 0, twice}, {500, 0, 0, twice},  {510, 0, 0, apart}, {100, 2, -2, twice},
        {100, 3, 0, apart}, {100, 0, -3, apart}, {2000, 0, 0, apart},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Taps(dbl, {{100, 100}, {100 + r.dx, 100 + r.dy}}, r.gap), r.expected)
            << r.gap << " ms, " << r.dx << "," << r.dy;
        // A down that ended one row could otherwise pair with the first down of the next, which
        // would come well within 500 ms.
        ce::probe::RunFor(1000);  // the next row starts afresh
    }
    // A third tap starts a new pair.
    EXPECT_EQ(Taps(dbl, {{100, 100}, {100, 100}, {100, 100}, {100, 100}}, 100),
              (Sequence{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP,
                        WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    DestroyWindow(dbl);
    HWND plain = Make(WS_VISIBLE, u"Plain");
    Pump();
    ce::probe::RunFor(1000);
    // The timing and place would make a double tap, but the class of this window lacks CS_DBLCLKS,
    // so it sees two separate taps.
    EXPECT_EQ(Taps(plain, {{100, 100}, {100, 100}}, 100), apart);
}
