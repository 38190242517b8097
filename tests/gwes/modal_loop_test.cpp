// What a program's own modal window stands on: double taps for classes that ask for them,
// the position of the message being handled, a disabled owner that hears nothing while the
// modal window is in front, a quit that ends a nested loop, and a class registered per
// opening that is never unregistered.
#include <cstdio>
#include <set>

#include "platform/probe/probe.h"
#include "tests/gwes/gwes_fixture.h"
#include "tests/support/stylus.h"

namespace {

using gwes_test::GwesTest;
using gwes_test::kTestClass;
using gwes_test::Log;
using gwes_test::LoggingProc;

constexpr auto Abs = ce::testing::AbsoluteCoordinate;
constexpr const WCHAR* kDoubleClass = u"DoubleTaps";  // CS_DBLCLKS

class ModalTest : public GwesTest {
protected:
    void SetUp() override {
        GwesTest::SetUp();
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = LoggingProc;
        wc.lpszClassName = kDoubleClass;
        ASSERT_TRUE(RegisterClassW(&wc));
    }
    static int Width() { return GetSystemMetrics(SM_CXSCREEN); }
    static int Height() { return GetSystemMetrics(SM_CYSCREEN); }
    static void Down(int x, int y) {
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, Abs(x, Width()),
                    Abs(y, Height()), 0, 0);
    }
    static void Up(int x, int y) {
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, Abs(x, Width()), Abs(y, Height()), 0, 0);
    }
    // A tap held 30 ms, then `gapMs` before whatever comes next.
    static void Tap(int x, int y, uint64_t gapMs = 30) {
        Down(x, y);
        ce::probe::RunFor(30);
        Up(x, y);
        ce::probe::RunFor(gapMs);
    }
    static std::vector<UINT> Buttons(HWND hwnd) {
        std::vector<UINT> out;
        for (UINT m : Log().Of(hwnd))
            if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_LBUTTONDBLCLK) out.push_back(m);
        return out;
    }
};

struct DoubleCase {
    const char* what;
    bool classAsks;     // CS_DBLCLKS
    uint64_t gapMs;     // from the first tap's up to the second's down
    int dx;             // the second tap this many pixels right of the first
    bool secondOnOther; // the second tap on another window
    bool doubled;       // the second down is WM_LBUTTONDBLCLK
};

class DoubleTapTest : public ModalTest, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(DoubleTapTest, ASecondTapSoonOnTheSameSpotIsADoubleTap) {
    const DoubleCase& c = GetParam();
    HWND a = CreateWindowExW(0, c.classAsks ? kDoubleClass : kTestClass, u"A", WS_VISIBLE, 0, 26, 120, 100,
                             nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExW(0, kDoubleClass, u"B", WS_VISIBLE, 120, 26, 120, 100, nullptr, nullptr, nullptr,
                             nullptr);
    Pump();
    Log().Clear();
    Tap(100, 60, c.gapMs);
    Tap(c.secondOnOther ? 130 : 100 + c.dx, 60);
    Pump();
    std::vector<UINT> second = {static_cast<UINT>(c.doubled ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN), WM_LBUTTONUP};
    std::vector<UINT> want = {WM_LBUTTONDOWN, WM_LBUTTONUP};
    if (!c.secondOnOther) want.insert(want.end(), second.begin(), second.end());
    EXPECT_EQ(Buttons(a), want) << c.what;
    if (c.secondOnOther) {
        EXPECT_EQ(Buttons(b), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP})) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleTapTest,
    ::testing::Values(DoubleCase{"a double tap", true, 30, 0, false, true},
                      DoubleCase{"a pixel apart", true, 30, 1, false, true},
                      DoubleCase{"outside the double-tap square", true, 30, 3, false, false},
                      DoubleCase{"too slow: 500 ms from down to down", true, 440, 0, false, true},
                      DoubleCase{"too slow", true, 480, 0, false, false},
                      DoubleCase{"a class that does not ask", false, 30, 0, false, false},
                      DoubleCase{"on another window", true, 30, 0, true, false}));

TEST_F(ModalTest, AThirdTapBeginsAnewAndTheMessagePositionIsTheTapsOwn) {
    HWND w = CreateWindowExW(0, kDoubleClass, u"W", WS_VISIBLE, 0, 26, 240, 294, nullptr, nullptr, nullptr,
                             nullptr);
    HWND child = CreateWindowExW(0, kTestClass, u"", WS_CHILD | WS_VISIBLE, 20, 30, 100, 100, w, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(child);
    Pump();
    Log().Clear();
    Tap(150, 200);
    Tap(150, 200);
    Tap(150, 200);
    // The stylus moves on before the program looks: each message keeps its own position.
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, Abs(5, Width()), Abs(5, Height()), 0, 0);
    std::vector<UINT> got;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK || msg.message == WM_LBUTTONUP) {
            got.push_back(msg.message);
            DWORD pos = GetMessagePos();
            EXPECT_EQ(GET_X_LPARAM(pos), 150);
            EXPECT_EQ(GET_Y_LPARAM(pos), 200);
            // What a handler does with it: the point in a child's client area.
            POINT p{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
            ASSERT_TRUE(ScreenToClient(child, &p));
            EXPECT_EQ(p.x, 130);
            EXPECT_EQ(p.y, 144);
        }
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                      WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // A key's position is where the stylus was as it was pressed.
    keybd_event(VK_RETURN, 0, 0, 0);
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, Abs(60, Width()), Abs(70, Height()), 0, 0);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(GET_X_LPARAM(GetMessagePos()), 5);
    EXPECT_EQ(GET_Y_LPARAM(GetMessagePos()), 5);
}

// A program's modal window: the owner is disabled, the modal window runs a loop of its own
// until it is done, then the owner is enabled and brought forward again.
class OwnerTest : public ModalTest {
protected:
    void SetUp() override {
        ModalTest::SetUp();
        owner_ = CreateWindowExW(0, kTestClass, u"Owner", WS_VISIBLE, 0, 26, 240, 294, nullptr, nullptr, nullptr,
                                 nullptr);
        button_ = CreateWindowExW(0, kTestClass, u"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, owner_,
                                  HMENU(5u), nullptr, nullptr);
        SetFocus(button_);
        Pump();
    }
    HWND OpenModal() {
        EnableWindow(owner_, FALSE);
        HWND modal = CreateWindowExW(0, kDoubleClass, u"Modal", WS_VISIBLE, 60, 150, 120, 100, nullptr, nullptr,
                                     nullptr, nullptr);
        Pump();
        return modal;
    }
    HWND owner_{}, button_{};
};

TEST_F(OwnerTest, ADisabledOwnerHearsNoTapAndKeepsNoFocusUntilEnabledAgain) {
    ASSERT_EQ(GetFocus(), button_);
    HWND modal = OpenModal();
    EXPECT_EQ(GetForegroundWindow(), modal);
    EXPECT_NE(GetFocus(), button_);
    Log().Clear();
    Tap(30, 45);    // on the owner's button
    Tap(200, 100);  // on the owner itself
    Pump();
    EXPECT_TRUE(Buttons(owner_).empty());
    EXPECT_TRUE(Buttons(button_).empty());
    EXPECT_EQ(GetForegroundWindow(), modal);  // a tap does not bring a disabled window forward
    EXPECT_FALSE(SetFocus(owner_));           // nor may it take the focus, nor anything in it
    EXPECT_FALSE(SetFocus(button_));
    EXPECT_NE(GetFocus(), button_);
    keybd_event('A', 0, 0, 0);
    keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
    Pump();
    EXPECT_TRUE(Log().Named(WM_KEYDOWN, owner_).empty());
    EXPECT_TRUE(Log().Named(WM_KEYDOWN, button_).empty());
    EXPECT_EQ(Log().Named(WM_KEYDOWN, modal).size(), 1u);
    // A tap on the modal window is its own.
    Tap(100, 200);
    Pump();
    EXPECT_EQ(Buttons(modal), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));

    DestroyWindow(modal);
    EnableWindow(owner_, TRUE);
    SetForegroundWindow(owner_);
    Pump();
    EXPECT_EQ(GetForegroundWindow(), owner_);
    Log().Clear();
    Tap(30, 45);
    Pump();
    EXPECT_EQ(Buttons(button_), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    SetFocus(button_);
    EXPECT_EQ(GetFocus(), button_);
}

TEST_F(OwnerTest, AQuitPostedInANestedLoopEndsItAndCanBePassedOn) {
    HWND modal = OpenModal();
    Log().answer = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (hwnd == modal && message == WM_USER) PostQuitMessage(7);
        return std::nullopt;
    };
    PostMessageW(modal, WM_USER, 0, 0);      // its handler posts the quit
    PostMessageW(modal, WM_USER + 1, 0, 0);  // posted before the quit came
    // The nested loop, as a modal window runs it.
    MSG msg;
    int handled = 0;
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++handled;
    }
    EXPECT_EQ(got, FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    // Posted messages come before the quit: both were handled first.
    EXPECT_EQ(Log().Named(WM_USER + 1, modal).size(), 1u);
    // The quit is taken: the queue no longer holds it ...
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    // ... so the loop passes it on for the main loop to end too.
    PostQuitMessage(static_cast<int>(msg.wParam));
    DestroyWindow(modal);
    EnableWindow(owner_, TRUE);
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) DispatchMessageW(&msg);  // the main loop
    EXPECT_EQ(got, FALSE);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_GT(handled, 0);
}

TEST_F(ModalTest, AClassPerOpeningNeverUnregisteredCostsLittleAndStaysFound) {
    uint32_t self = GetCurrentProcessId();
    HWND first = nullptr;
    auto before = ce::probe::LiveObjectsOf(self);
    WCHAR firstName[64];
    for (int i = 0; i < 3000; ++i) {
        WCHAR name[64];
        _snwprintf(name, 64, u"browseapplet:%X:%X", 0x1A2B3C + i * 7, 0x4D5E + i);
        if (i == 0) wcscpy(firstName, name);
        WNDCLASSW wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = LoggingProc;
        wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
        wc.lpszClassName = name;
        ATOM atom = RegisterClassW(&wc);
        ASSERT_TRUE(atom) << i;
        HWND w = CreateWindowExW(0, name, u"Add Applet", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_TRUE(w) << i;
        WNDCLASSW info{};
        ASSERT_TRUE(GetClassInfoW(nullptr, MAKEINTATOM(atom), &info));
        EXPECT_EQ(std::u16string(info.lpszClassName), name);
        if (i == 0)
            first = w;
        else
            DestroyWindow(w);
    }
    Pump();
    // The first class is still the first window's, by name and in any case.
    WCHAR got[64];
    ASSERT_GT(GetClassNameW(first, got, 64), 0);
    EXPECT_EQ(std::u16string(got), firstName);
    std::u16string upper = firstName;
    for (auto& c : upper) c = static_cast<char16_t>(c >= u'a' && c <= u'z' ? c - 32 : c);
    EXPECT_EQ(FindWindowW(upper.c_str(), nullptr), first);
    // No window, drawing object or icon is left over from the openings.
    auto after = ce::probe::LiveObjectsOf(self);
    EXPECT_EQ(after.windows, before.windows + 1);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.icons, before.icons);
    DestroyWindow(first);
}

TEST_F(ModalTest, AtomsAreHandedOutAgainButNeverTwiceAtOnce) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = u"held";
    ATOM held = RegisterClassW(&wc);
    ASSERT_TRUE(held);
    // More registrations than there are atoms, each class gone before the next comes: the atoms
    // come round again, past the one still held.
    std::set<ATOM> seen;
    for (int i = 0; i < 0x4000 + 10; ++i) {
        WCHAR name[32];
        _snwprintf(name, 32, u"c%d", i);
        wc.lpszClassName = name;
        ATOM atom = RegisterClassW(&wc);
        ASSERT_TRUE(atom) << i;
        ASSERT_NE(atom, held) << i;
        seen.insert(atom);
        ASSERT_TRUE(UnregisterClassW(name, nullptr)) << i;
    }
    EXPECT_LT(seen.size(), 0x4000u);  // some came twice
    WNDCLASSW info{};
    ASSERT_TRUE(GetClassInfoW(nullptr, MAKEINTATOM(held), &info));
    EXPECT_EQ(std::u16string(info.lpszClassName), u"held");
    // Registering until the atoms run out: the one past the last is refused until a class goes.
    int registered = 0;
    for (;; ++registered) {
        WCHAR name[32];
        _snwprintf(name, 32, u"d%d", registered);
        wc.lpszClassName = name;
        if (!RegisterClassW(&wc)) break;
        ASSERT_LE(registered, 0x4000);
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_GT(registered, 0x4000 - 100);  // the device's own classes hold the rest
    ASSERT_TRUE(UnregisterClassW(u"d5", nullptr));
    wc.lpszClassName = u"one more";
    EXPECT_TRUE(RegisterClassW(&wc));
}

}  // namespace
