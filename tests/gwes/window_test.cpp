// Window classes and windows: creation and destruction sequences, the tree, z-order,
// positions, text, long values and the default procedure.
#include <cstring>

#include "ce/crt.h"
#include "tests/gwes/gwes_fixture.h"
#include "tests/support/last_error.h"
#include "tests/support/screen_size.h"

namespace {

using gwes_test::GwesTest;
using gwes_test::kTestClass;
using gwes_test::Log;

class WindowTest : public GwesTest {};

using Sequence = std::vector<UINT>;

TEST_F(WindowTest, ClassesBelongToTheProcessThatRegisteredThem) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kTestClass;
    // The test's process already has a class of this name, so a second registration is refused
    // even with a different procedure.
    EXPECT_FALSE(RegisterClassW(&wc));
    EXPECT_LAST_ERROR(ERROR_CLASS_ALREADY_EXISTS);
    wc.lpszClassName = u"testwindow";  // class names ignore case
    EXPECT_FALSE(RegisterClassW(&wc));

    // Another program registers the same name: it gets a class of its own, with its procedure.
    static WNDPROC seenThere = nullptr;
    // The program captures nothing and reports through the static seenThere. Its exit code tells a
    // refused registration (1) from a failed lookup (2), and 0 means that seenThere was set.
    device().Processes().RegisterBuiltin(u"\\Windows\\classy.exe", [](const std::u16string&) -> int {
        WNDCLASSW other{};
        other.lpfnWndProc = DefWindowProcW;
        other.lpszClassName = u"TestWindow";
        if (!RegisterClassW(&other)) return 1;
        WNDCLASSW info{};
        if (!GetClassInfoW(nullptr, u"TestWindow", &info)) return 2;
        seenThere = info.lpfnWndProc;
        return 0;
    });
    uint32_t pid = ce::probe::StartProgram(u"\\Windows\\classy.exe");
    ASSERT_NE(pid, 0u);
    // Waiting for the exit also makes sure that seenThere has been written before it is read.
    EXPECT_EQ(ce::probe::WaitForExit(pid, 1000), 0);
    EXPECT_EQ(seenThere, reinterpret_cast<WNDPROC>(DefWindowProcW));

    WNDCLASSW info{};
    ASSERT_TRUE(GetClassInfoW(nullptr, kTestClass, &info));
    // The other program's registration left this process's class alone: it still has the logging
    // procedure, not DefWindowProcW.
    EXPECT_EQ(info.lpfnWndProc, gwes_test::LoggingProc);
    EXPECT_EQ(std::u16string(info.lpszClassName), u"TestWindow");
    EXPECT_FALSE(GetClassInfoW(nullptr, u"NoSuchClass", &info));
    EXPECT_LAST_ERROR(ERROR_CLASS_DOES_NOT_EXIST);
}

TEST_F(WindowTest, AClassWithLiveWindowsStaysRegistered) {
    HWND w = Make(0);
    ASSERT_TRUE(w);
    // A live window keeps its class registered; the same call succeeds once the window is
    // destroyed.
    EXPECT_FALSE(UnregisterClassW(kTestClass, nullptr));
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassW(kTestClass, nullptr));
    EXPECT_FALSE(UnregisterClassW(kTestClass, nullptr));
    EXPECT_LAST_ERROR(ERROR_CLASS_DOES_NOT_EXIST);
    EXPECT_FALSE(Make(0));
    // Creating a window of an unknown class sets a different error from unregistering or looking
    // up such a class.
    EXPECT_LAST_ERROR(ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowTest, BadClassRecordsAreRefused) {
    EXPECT_FALSE(RegisterClassW(nullptr));
    WNDCLASSW wc{};
    wc.lpszClassName = u"NoProc";
    EXPECT_FALSE(RegisterClassW(&wc));
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
    // The procedure is filled in now, so that the empty name is the one thing left to refuse.
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"";
    EXPECT_FALSE(RegisterClassW(&wc));
}

TEST_F(WindowTest, CreationSequences) {
    HWND hidden = Make(WS_SYSMENU, u"Hidden");
    ASSERT_TRUE(hidden);
    // Without WS_VISIBLE the sequence stops after the size and the position: no WM_SHOWWINDOW and
    // no activation.
    EXPECT_EQ(Log().Of(hidden), (Sequence{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_NE(GetForegroundWindow(), hidden);

    Log().Clear();
    HWND shown = Make(WS_VISIBLE, u"Shown");
    ASSERT_TRUE(shown);
    // The activation and the focus arrive between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED, so
    // a procedure gets WM_SETFOCUS before it is told that the change is complete.
    EXPECT_EQ(Log().Of(shown),
              (Sequence{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                        WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED}));
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_EQ(GetForegroundWindow(), shown);
    EXPECT_EQ(GetFocus(), shown);
    EXPECT_EQ(GetActiveWindow(), shown);

    // A visible child shows without taking the activation.
    Log().Clear();
    HWND child = MakeAt(WS_CHILD | WS_VISIBLE, 10, 20, 100, 50, shown, 7);
    ASSERT_TRUE(child);
    EXPECT_EQ(Log().Of(child), (Sequence{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                                         WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    EXPECT_EQ(GetForegroundWindow(), shown);
    auto moves = Log().Named(WM_MOVE, child);
    ASSERT_EQ(moves.size(), 1u);
    // WM_MOVE gives a child's place within its parent's client area, here the 10, 20 it was
    // created with. The child has no frame, so WM_SIZE below gives the full 100 by 50.
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(10, 20));
    auto sizes = Log().Named(WM_SIZE, child);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(100, 50));
}

TEST_F(WindowTest, CreateStructCarriesTheArguments) {
    static CREATESTRUCTW seen{};
    static std::u16string seenName;
    // The hook sees each message as it arrives; an empty answer leaves the message to its usual
    // handling, so the creation goes on.
    Log().answer = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_CREATE) {
            // The structure belongs to the creation call, so it is copied while WM_CREATE is being
            // handled. The copy still holds a borrowed name pointer, which is why the text goes
            // into a string of its own.
            seen = *reinterpret_cast<CREATESTRUCTW*>(l);
            seenName = seen.lpszName;
        }
        return std::nullopt;
    };
    int param = 5;
    HWND w = CreateWindowExW(WS_EX_TOPMOST, kTestClass, u"Args", WS_POPUP, 1, 2, 30, 40, nullptr, nullptr,
                             nullptr, &param);
    ASSERT_TRUE(w);
    // The creation parameter arrives as the very pointer that was passed, not as a copy of what it
    // points to.
    EXPECT_EQ(seen.lpCreateParams, &param);
    EXPECT_EQ(seen.x, 1);
    EXPECT_EQ(seen.y, 2);
    EXPECT_EQ(seen.cx, 30);
    EXPECT_EQ(seen.cy, 40);
    EXPECT_EQ(seen.style, static_cast<LONG>(WS_POPUP));
    EXPECT_EQ(seen.dwExStyle, static_cast<DWORD>(WS_EX_TOPMOST));
    EXPECT_EQ(seenName, u"Args");
}

TEST_F(WindowTest, FailedCreationLeavesNoWindow) {
    struct Case {
        UINT refusing;
        LRESULT answer;
        Sequence expected;
    };
    // The refusing answer differs by message: FALSE for WM_NCCREATE, -1 for WM_CREATE. A window
    // refused at WM_NCCREATE gets WM_NCDESTROY alone; one that got as far as WM_CREATE gets
    // WM_DESTROY first.
    const Case cases[] = {
        {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
        {WM_CREATE, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        Log().Clear();
        // Static, because the hook captures nothing. They are assigned separately in each round,
        // since an initializer on a static would run in the first round only.
        static UINT refusing;
        static LRESULT answer;
        refusing = c.refusing;
        answer = c.answer;
        Log().answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == refusing) return answer;
            return std::nullopt;
        };
        EXPECT_FALSE(Make(WS_VISIBLE, u"Refused"));
        // The failed call returns no handle to filter by, so the messages of all windows are
        // taken; the log was cleared at the start of the round.
        EXPECT_EQ(Log().Of(nullptr), c.expected);
        EXPECT_FALSE(FindWindowW(kTestClass, u"Refused"));
        // The window was asked for as visible, yet no trace event may mention it, since it failed
        // before it could be shown.
        for (const auto& e : Events("window")) EXPECT_NE(e.Text("title"), "Refused");
    }
    Log().answer = nullptr;
    EXPECT_TRUE(UnregisterClassW(kTestClass, nullptr));  // no window of the class is left
}

TEST_F(WindowTest, ChildWindowsNeedAParent) {
    EXPECT_FALSE(MakeAt(WS_CHILD, 0, 0, 10, 10));
    // A handle that names no window is refused like a missing parent, and here the error is
    // checked too.
    EXPECT_FALSE(MakeAt(WS_CHILD, 0, 0, 10, 10, HWND(0x12344u)));
    EXPECT_LAST_ERROR(ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, DestroyGoesOwnedFirstThenTheWindowAndItsChildren) {
    HWND top = Make(WS_VISIBLE, u"Top");
    // The tree is top with the children a and b, a1 inside a, and a separate popup that top owns.
    HWND a = MakeAt(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 1);
    HWND a1 = MakeAt(WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, a, 11);
    HWND b = MakeAt(WS_CHILD, 20, 0, 10, 10, top, 2);
    HWND owned =
        CreateWindowExW(0, kTestClass, u"Owned", WS_POPUP, 0, 0, 50, 50, top, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top && a && a1 && b && owned);
    // For a popup GetParent gives the owner, the same window that GW_OWNER gives.
    EXPECT_EQ(GetParent(owned), top);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    Log().Clear();

    ASSERT_TRUE(DestroyWindow(top));
    // Keeps the handle beside each message, because the order across the windows is what is
    // tested.
    std::vector<std::pair<HWND, UINT>> got;
    for (const auto& s : Log().All())
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) got.emplace_back(s.hwnd, s.message);
    // WM_DESTROY goes down the tree as top, a, a1, b, and WM_NCDESTROY comes back in exactly the
    // reverse order, b, a1, a, top. A parent therefore gets its last message after all of its
    // children have had theirs.
    std::vector<std::pair<HWND, UINT>> expected{
        {owned, WM_DESTROY}, {owned, WM_NCDESTROY},  // owned windows go first
        {top, WM_DESTROY},   {a, WM_DESTROY},       {a1, WM_DESTROY},  {b, WM_DESTROY},  // then top-down
        {b, WM_NCDESTROY},   {a1, WM_NCDESTROY},    {a, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(got, expected);
    // The visible window was hidden first and lost the activation to the desktop.
    EXPECT_EQ(Log().Of(top), (Sequence{WM_WINDOWPOSCHANGING, WM_ACTIVATE, WM_KILLFOCUS, WM_WINDOWPOSCHANGED,
                                       WM_DESTROY, WM_NCDESTROY}));
    for (HWND h : {top, a, a1, b, owned}) EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(GetForegroundWindow(), GetDesktopWindow());
    // The handle is dead after the first call, so a second one fails instead of doing nothing
    // quietly.
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_LAST_ERROR(ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, DefaultSizesFollowTheScreen) {
    struct Case {
        int width, height;
        RECT expected;
    };
    // The default place leaves a strip free at the top: 26 high on the 240 by 320 screen and 52 on
    // the one with both sides doubled. Turning the screen on its side does not change the strip.
    const Case cases[] = {
        {240, 320, {0, 26, 240, 320}},
        {480, 640, {0, 52, 480, 640}},
        {320, 240, {0, 26, 320, 240}},
        {640, 480, {0, 52, 640, 480}},
    };
    for (const Case& c : cases) {
        // Every round starts the device anew with its own screen, which also clears away the
        // "Plain" class of the round before, so it can be registered again.
        Reboot(ce::testing::WithScreen(c.width, c.height));
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"Plain";
        ASSERT_TRUE(RegisterClassW(&wc));
        HWND w = Make(WS_VISIBLE, u"Default", nullptr, 0, u"Plain");
        RECT r{};
        ASSERT_TRUE(GetWindowRect(w, &r));
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.width << "x" << c.height;
        RECT client{};
        GetClientRect(w, &client);
        // This window has no frame, so its client area is as large as the window: on the first
        // screen 240 wide and 320 - 26 = 294 high.
        EXPECT_EQ(client.right, c.expected.right - c.expected.left);
        EXPECT_EQ(client.bottom, c.expected.bottom - c.expected.top);
    }
}

TEST_F(WindowTest, ClientAreaLeavesOutTheFrame) {
    HWND w = CreateWindowExW(WS_EX_CLIENTEDGE, kTestClass, u"", WS_POPUP | WS_BORDER, 10, 10, 100, 80,
                             nullptr, nullptr, nullptr, nullptr);
    RECT c{};
    GetClientRect(w, &c);
    // The border takes 1 and the client edge 2 on each side, 3 together, which leaves 94 by 74.
    EXPECT_EQ(c.right, 100 - 2 * 3);
    EXPECT_EQ(c.bottom, 80 - 2 * 3);
    POINT p{0, 0};
    ClientToScreen(w, &p);
    // The window stands at 10, 10, and its client area begins after the frame of 3, at 13, 13.
    EXPECT_EQ(p.x, 13);
    EXPECT_EQ(p.y, 13);
    HWND child = MakeAt(WS_CHILD, 5, 6, 10, 10, w);
    RECT r{};
    GetWindowRect(child, &r);
    // A child's position counts from the parent's client area: 13 + 5 = 18 across and 13 + 6 = 19
    // down.
    EXPECT_EQ(r.left, 18);
    EXPECT_EQ(r.top, 19);
    POINT q{20, 20};
    // A null source means screen coordinates. The child's client area begins at 18, 19, so the
    // point 20, 20 becomes 2, 1.
    MapWindowPoints(nullptr, child, &q, 1);
    EXPECT_EQ(q.x, 2);
    EXPECT_EQ(q.y, 1);
}

TEST_F(WindowTest, ShowWindowReturnsThePreviousVisibility) {
    HWND w = Make(0, u"Shy");
    // The result tells whether the window was visible before the call, not whether the call
    // worked.
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(ShowWindow(w, SW_SHOWNORMAL));
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_FALSE(ShowWindow(w, SW_HIDE));
    // The window is hidden, so a false result alone could also mean "was hidden"; the last error
    // is what marks the unknown command as refused.
    EXPECT_FALSE(ShowWindow(w, 99));
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);

    Log().Clear();
    EXPECT_FALSE(ShowWindow(w, SW_SHOWNOACTIVATE));
    // Shown without activation, the window gets no WM_ACTIVATE and no WM_SETFOCUS, and the
    // foreground stays where it was.
    EXPECT_EQ(Log().Of(w), (Sequence{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    EXPECT_NE(GetForegroundWindow(), w);
    Log().Clear();
    ShowWindow(w, SW_HIDE);
    EXPECT_EQ(Log().Of(w), (Sequence{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    auto shows = Log().Named(WM_SHOWWINDOW, w);
    // Hiding sends the same three messages as showing; the wParam of WM_SHOWWINDOW tells the two
    // apart.
    EXPECT_EQ(shows[0].wParam, static_cast<WPARAM>(FALSE));

    // A child is visible only while its parent is.
    HWND child = MakeAt(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w);
    // The child has WS_VISIBLE from its creation, but the answer also depends on its parent, which
    // is still hidden.
    EXPECT_FALSE(IsWindowVisible(child));
    ShowWindow(w, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(child));
}

TEST_F(WindowTest, ShowAndHideAreTracedForTopLevelWindows) {
    HWND w = Make(0, u"Traced");
    HWND child = MakeAt(WS_CHILD, 0, 0, 10, 10, w);
    // Shown so that a trace of child windows would have something to record; the last loop checks
    // that nothing was.
    ShowWindow(child, SW_SHOW);
    ShowWindow(w, SW_SHOW);
    ShowWindow(w, SW_HIDE);
    DestroyWindow(w);
    std::vector<std::string> ops;
    for (const auto& e : Events("window"))
        if (e.Number("hwnd") == static_cast<int64_t>(w.value)) {
            ops.push_back(e.Text("op"));
            EXPECT_EQ(e.Text("title"), "Traced");
            EXPECT_EQ(e.Text("class"), "TestWindow");
        }
    // The window is already hidden when it is destroyed, so there is one "hide" and not a second
    // before "destroy".
    EXPECT_EQ(ops, (std::vector<std::string>{"show", "foreground", "hide", "destroy"}));
    for (const auto& e : Events("window")) EXPECT_NE(e.Number("hwnd"), static_cast<int64_t>(child.value));
}

TEST_F(WindowTest, SetWindowPosSendsTheNewPlaceAndHonoursItsFlags) {
    HWND w = MakeAt(WS_POPUP | WS_VISIBLE, 10, 20, 100, 50);
    Log().Clear();
    // SWP_NOZORDER makes the null in the second argument count for nothing; without the flag, null
    // would mean HWND_TOP.
    ASSERT_TRUE(SetWindowPos(w, nullptr, 30, 40, 60, 70, SWP_NOZORDER | SWP_NOACTIVATE));
    // When an existing window is moved, WM_MOVE and WM_SIZE follow WM_WINDOWPOSCHANGED, with the
    // move first; at creation the size comes first.
    EXPECT_EQ(Log().Of(w), (Sequence{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    auto changed = Log().Named(WM_WINDOWPOSCHANGED, w);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].pos.hwnd, w);
    EXPECT_EQ(changed[0].pos.x, 30);
    EXPECT_EQ(changed[0].pos.y, 40);
    EXPECT_EQ(changed[0].pos.cx, 60);
    EXPECT_EQ(changed[0].pos.cy, 70);
    // The flags reach the procedure just as the caller gave them.
    EXPECT_EQ(changed[0].pos.flags, static_cast<UINT>(SWP_NOZORDER | SWP_NOACTIVATE));
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 30);
    // The bottom edge is the new top plus the new height: 40 + 70 = 110.
    EXPECT_EQ(r.bottom, 110);

    struct Case {
        UINT flags;
        Sequence expected;
        RECT after;
    };
    // The flags decide the messages, not whether anything changed: the first row sets 5 by 6 on a
    // window that already has that size and still expects WM_SIZE. Under SWP_NOMOVE the rectangle
    // stays at 30, 40 and ends at 35, 46; moved to 1, 2 it ends at 6, 8.
    const Case cases[] = {
        {SWP_NOMOVE | SWP_NOZORDER, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE}, {30, 40, 35, 46}},
        {SWP_NOSIZE | SWP_NOZORDER, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}, {1, 2, 6, 8}},
        {SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOSENDCHANGING, {WM_WINDOWPOSCHANGED}, {1, 2, 6, 8}},
        {SWP_NOZORDER | SWP_NOSENDCHANGING, {WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}, {1, 2, 6, 8}},
    };
    SetWindowPos(w, nullptr, 30, 40, 5, 6, SWP_NOMOVE | SWP_NOZORDER);
    Log().Clear();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Only the first case is given a starting place. Each later one begins where the one
        // before it left the window, so the rows depend on their order: the third ignores position
        // and size and still expects 1, 2.
        if (i == 0) SetWindowPos(w, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        Log().Clear();
        ASSERT_TRUE(SetWindowPos(w, nullptr, 1, 2, 5, 6, c.flags));
        EXPECT_EQ(Log().Of(w), c.expected) << "flags " << c.flags;
        GetWindowRect(w, &r);
        EXPECT_EQ(r.left, c.after.left) << "flags " << c.flags;
        EXPECT_EQ(r.top, c.after.top);
        EXPECT_EQ(r.right, c.after.right);
        EXPECT_EQ(r.bottom, c.after.bottom);
    }

    // Hide and show through SetWindowPos.
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_FALSE(IsWindowVisible(w));
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(IsWindowVisible(w));
    // Without SWP_NOACTIVATE, showing the window this way also brings it to the foreground.
    EXPECT_EQ(GetForegroundWindow(), w);
    EXPECT_FALSE(SetWindowPos(HWND(0x4444u), nullptr, 0, 0, 0, 0, 0));
}

TEST_F(WindowTest, ZOrderFollowsTopBottomAndTopmost) {
    HWND a = Make(WS_VISIBLE, u"A");
    HWND b = Make(WS_VISIBLE, u"B");
    HWND c = Make(WS_VISIBLE, u"C");
    // Reads the titles of the top-level windows from front to back. The desktop is one of them, so
    // its place among the others is checked as well.
    auto order = [] {
        std::vector<std::u16string> names;
        for (HWND h = GetWindow(GetDesktopWindow(), GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT)) {
            WCHAR text[32];
            GetWindowTextW(h, text, 32);
            names.emplace_back(text);
        }
        return names;
    };
    using Names = std::vector<std::u16string>;
    EXPECT_EQ(order(), (Names{u"C", u"B", u"A", u"Desktop"}));
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (Names{u"A", u"C", u"B", u"Desktop"}));
    // HWND_TOP without SWP_NOACTIVATE also activates the window; the calls below pass the flag and
    // change the order alone.
    EXPECT_EQ(GetForegroundWindow(), a);
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The bottom lies behind the desktop, so A is now the last of all.
    EXPECT_EQ(order(), (Names{u"C", u"B", u"Desktop", u"A"}));
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(GetWindowLongW(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
    BringWindowToTop(c);  // not topmost: stays behind the topmost one
    // B became topmost and went to the front. C was raised as far as it can go, which is the place
    // directly behind B.
    EXPECT_EQ(order(), (Names{u"B", u"C", u"Desktop", u"A"}));
    // Giving a window as the second argument puts A directly behind it, which brings A out from
    // behind the desktop.
    SetWindowPos(a, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), (Names{u"B", u"C", u"A", u"Desktop"}));
    SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // HWND_NOTOPMOST takes the style bit away again, as HWND_TOPMOST set it.
    EXPECT_FALSE(GetWindowLongW(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindow(a, GW_HWNDPREV), c);
    // With A back in front of the desktop, the desktop is the last window again.
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_HWNDLAST), GetDesktopWindow());
}

TEST_F(WindowTest, TreeQueries) {
    HWND top = Make(WS_VISIBLE, u"Dialog");
    HWND ok = MakeAt(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, IDOK);
    HWND cancel = MakeAt(WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, top, IDCANCEL);
    EXPECT_EQ(GetDlgItem(top, IDOK), ok);
    EXPECT_EQ(GetDlgItem(top, IDCANCEL), cancel);
    EXPECT_FALSE(GetDlgItem(top, 99));
    EXPECT_EQ(GetDlgCtrlID(cancel), IDCANCEL);
    // A top-level window has no control id, and the answer is 0.
    EXPECT_EQ(GetDlgCtrlID(top), 0);
    EXPECT_EQ(GetParent(ok), top);
    // This window has neither a parent nor an owner, so there is nothing to return.
    EXPECT_FALSE(GetParent(top));
    // Children keep their creation order: the first created is the first child.
    EXPECT_EQ(GetWindow(top, GW_CHILD), ok);
    EXPECT_EQ(GetWindow(ok, GW_HWNDNEXT), cancel);
    EXPECT_FALSE(GetWindow(cancel, GW_HWNDNEXT));
    EXPECT_TRUE(IsChild(top, cancel));
    // The relation runs one way, from the parent to the child.
    EXPECT_FALSE(IsChild(cancel, top));
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(ok, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, GetCurrentProcessId());
    // A handle that names no window gives thread 0.
    EXPECT_EQ(GetWindowThreadProcessId(HWND(0x5550u), &pid), 0u);
}

TEST_F(WindowTest, FindWindowSearchesTopLevelWindowsByClassAndTitle) {
    HWND a = Make(0, u"Alpha");
    HWND b = Make(WS_VISIBLE, u"Beta");
    // A child of the same class and title as the first window. The search must pass over it,
    // including at the end, when it is the one window left with that title.
    ASSERT_TRUE(CreateWindowExW(0, kTestClass, u"Alpha", WS_CHILD, 0, 0, 1, 1, b, nullptr, nullptr, nullptr));
    struct Case {
        const WCHAR* cls;
        const WCHAR* title;
        HWND expected;
    };
    // Titles ignore case, as "BETA" shows, and a null class or title matches anything. With the
    // class alone, both windows would do, and the result is b, the one in front.
    const Case cases[] = {
        {kTestClass, u"Alpha", a},
        {kTestClass, u"BETA", b},
        {nullptr, u"Alpha", a},
        {u"testwindow", nullptr, b},
        {u"Nope", u"Alpha", nullptr},
        {kTestClass, u"Gamma", nullptr},
        {u"DesktopExplorerWindow", nullptr, GetDesktopWindow()},
        {nullptr, u"", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(FindWindowW(c.cls, c.title), c.expected);
    DestroyWindow(a);
    EXPECT_FALSE(FindWindowW(kTestClass, u"Alpha"));
}

// Class names, window titles and registered messages fold case by the runtime's one rule, so
// each pair is the same name exactly when _wcsicmp says so.
TEST_F(WindowTest, NamesFoldCaseAsTheRuntimeCompares) {
    struct Case {
        const WCHAR* first;
        const WCHAR* second;
    };
    const Case cases[] = {
        {u"Plain", u"pLAIN"},
        {u"\u00C9lan", u"\u00E9LAN"},                      // Latin-1
        {u"\u0141\u00F3d\u017A", u"\u0142\u00D3D\u0179"},  // Latin Extended-A
        {u"\u03A9mega", u"\u03C9MEGA"},                    // Greek
        {u"\u0416\u0401", u"\u0436\u0451"},                // Cyrillic
        {u"\u0130nk", u"INK"},                             // dotted capital I lowers to i
        {u"\uFF21", u"\uFF41"},                            // full-width letters have no case here
        {u"Same", u"Some"},
    };
    for (const Case& c : cases) {
        // Prints the number of the first character on a failure, since most of the names are not
        // plain ASCII.
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.first[0]));
        // The expected answer is taken from the runtime for each pair, so the table does not have
        // to say which pairs are equal.
        const bool same = _wcsicmp(c.first, c.second) == 0;
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = c.first;
        ASSERT_TRUE(RegisterClassW(&wc));
        wc.lpszClassName = c.second;
        // The first name is still registered, so the second is refused, with an atom of 0, exactly
        // when it counts as the same name.
        const ATOM second = RegisterClassW(&wc);
        EXPECT_EQ(second == 0, same);
        // The title is the class name as well, so one window serves both the search by class and
        // the search by title.
        HWND w = CreateWindowExW(0, c.first, c.first, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(w);
        EXPECT_EQ(FindWindowW(c.second, nullptr) == w, same);
        EXPECT_EQ(FindWindowW(nullptr, c.second) == w, same);
        // Names that count as equal get the same message number.
        EXPECT_EQ(RegisterWindowMessageW(c.first) == RegisterWindowMessageW(c.second), same);
        // The window goes before its class, which could not be unregistered while the window
        // lives. The second name is unregistered only if it became a class of its own.
        DestroyWindow(w);
        UnregisterClassW(c.first, nullptr);
        if (second) UnregisterClassW(c.second, nullptr);
    }
}

TEST_F(WindowTest, LongValues) {
    HWND w = Make(WS_VISIBLE | WS_BORDER, u"Longs");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)), static_cast<DWORD>(WS_VISIBLE | WS_BORDER));
    // The result is the value that was there before, which is 0 in a new window.
    EXPECT_EQ(SetWindowLongW(w, GWL_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongW(w, GWL_USERDATA), 1234);
    int data = 0;
    // The pointer goes through the Ptr form at its full width; a LONG has 32 bits and would cut a
    // 64-bit pointer.
    SetWindowLongPtrW(w, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&data));
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtrW(w, GWL_USERDATA)), &data);

    // Extra window memory: DWL_MSGRESULT at 0 and the others are separate slots.
    EXPECT_EQ(SetWindowLongW(w, DWL_MSGRESULT, 7), 0);
    SetWindowLongPtrW(w, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(&data));
    SetWindowLongW(w, DWL_USER, 9);
    // Read back only after all three have been written, so that slots which overlap would show up
    // here.
    EXPECT_EQ(GetWindowLongW(w, DWL_MSGRESULT), 7);
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtrW(w, DWL_DLGPROC)), &data);
    EXPECT_EQ(GetWindowLongW(w, DWL_USER), 9);
    // 0 is also a proper value, so the last error is cleared first and then tells the refused
    // index from a stored 0.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongW(w, 12), 0);  // past the class's 12 bytes
    EXPECT_EQ(GetLastError(), 1413u);     // ERROR_INVALID_INDEX

    // The procedure: a 32-bit value stands for it and works where the device takes one.
    LONG token = GetWindowLongW(w, GWL_WNDPROC);
    EXPECT_NE(token, 0);
    // The value is widened through uint32_t so that its top bit is not spread: 0x80000001 has to
    // become 0x80000001 as a pointer, not 0xFFFFFFFF80000001. The expected 5 is the length of
    // "Longs".
    EXPECT_EQ(CallWindowProcW(reinterpret_cast<WNDPROC>(static_cast<uintptr_t>(static_cast<uint32_t>(token))),
                              w, WM_GETTEXTLENGTH, 0, 0),
              5);
    // Static, because the procedure below captures nothing and still has to reach the value it
    // passes messages on to.
    static LONG previous;
    previous = token;
    // Answers WM_USER itself and hands everything else to the earlier procedure, which it knows
    // only by the 32-bit value.
    WNDPROC sub = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER) return 77;
        return CallWindowProcW(
            reinterpret_cast<WNDPROC>(static_cast<uintptr_t>(static_cast<uint32_t>(previous))), h, m, wp, lp);
    };
    // The Ptr form returns the replaced procedure as a real pointer, which compares equal to the
    // logging procedure.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(sub))),
              gwes_test::LoggingProc);
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 77);
    EXPECT_EQ(SendMessageW(w, WM_GETTEXTLENGTH, 0, 0), 5);
    // The 32-bit form takes the value and puts the logging procedure back. It returns a value for
    // the replaced procedure too, and that one differs from the first.
    LONG subToken = SetWindowLongW(w, GWL_WNDPROC, token);
    EXPECT_NE(subToken, 0);
    EXPECT_NE(subToken, token);
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 0);          // back to the logging procedure
    EXPECT_EQ(SetWindowLongW(w, GWL_WNDPROC, 0x1234), 0);  // not a value that names a procedure
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);

    EXPECT_EQ(GetWindowLongW(HWND(0x9990u), GWL_STYLE), 0);
    EXPECT_LAST_ERROR(ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, TextGoesThroughTheWindowProcedure) {
    HWND w = Make(0, u"Hello");
    WCHAR buf[16];
    EXPECT_EQ(GetWindowTextLengthW(w), 5);
    EXPECT_EQ(GetWindowTextW(w, buf, 16), 5);
    EXPECT_EQ(std::u16string(buf), u"Hello");
    // Room for 3 holds two characters and the terminator, and the result counts the characters
    // alone.
    EXPECT_EQ(GetWindowTextW(w, buf, 3), 2);  // cut and terminated
    EXPECT_EQ(std::u16string(buf), u"He");
    // With no room at all, nothing is copied and not even a terminator fits.
    EXPECT_EQ(GetWindowTextW(w, buf, 0), 0);
    Log().Clear();
    EXPECT_TRUE(SetWindowTextW(w, u"World!"));
    // Setting the text sends the window one message; the default handling stores it, and the
    // length and the search below see the new title.
    EXPECT_EQ(Log().Of(w), (Sequence{WM_SETTEXT}));
    EXPECT_EQ(GetWindowTextLengthW(w), 6);
    EXPECT_EQ(FindWindowW(nullptr, u"World!"), w);
    // A null text leaves the window with an empty title instead of failing.
    EXPECT_TRUE(SetWindowTextW(w, nullptr));
    EXPECT_EQ(GetWindowTextLengthW(w), 0);
    EXPECT_FALSE(SetWindowTextW(HWND(0x4000u), u"x"));
}

TEST_F(WindowTest, EnableFocusAndClose) {
    HWND w = Make(WS_VISIBLE, u"Form");
    HWND edit = MakeAt(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w, 5);
    EXPECT_EQ(GetFocus(), w);
    Log().Clear();
    EXPECT_EQ(SetFocus(edit), w);
    // Taken across all windows: WM_KILLFOCUS goes to the form that loses the focus, then
    // WM_SETFOCUS to the child that gets it.
    EXPECT_EQ(Log().Of(nullptr), (Sequence{WM_KILLFOCUS, WM_SETFOCUS}));
    EXPECT_EQ(GetFocus(), edit);
    // The result tells whether the window was disabled before the call, so disabling an enabled
    // window gives false.
    EXPECT_FALSE(EnableWindow(edit, FALSE));  // was enabled
    EXPECT_FALSE(IsWindowEnabled(edit));
    EXPECT_FALSE(GetFocus());  // a disabled window keeps no focus
    // While the window is disabled it cannot be given the focus either.
    EXPECT_FALSE(SetFocus(edit));
    EXPECT_TRUE(EnableWindow(edit, TRUE));  // was disabled
    EXPECT_TRUE(IsWindowEnabled(edit));
    EXPECT_FALSE(Log().Named(WM_ENABLE, edit).empty());

    // WM_CLOSE destroys through the default procedure.
    SendMessageW(w, WM_CLOSE, 0, 0);
    // SendMessageW returns after the procedure has finished, so the window and its child are gone
    // without any pumping.
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(edit));
}

// The device's window manager lets any thread destroy any window; the window's own thread
// runs WM_DESTROY and WM_NCDESTROY from its queue, and the handle is dead once the call returns.
TEST_F(WindowTest, AnotherThreadDestroysAWindowThroughItsOwnThreadsQueue) {
    // Static, because the thread's function captures nothing and hands its window and thread id to
    // the test through them.
    static HWND target;
    static DWORD owner;
    target = nullptr;
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            owner = GetCurrentThreadId();
            target = CreateWindowExW(0, kTestClass, u"Theirs", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                     nullptr, nullptr);
            MSG m;
            while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
            return 0;
        },
        nullptr, 0, nullptr);
    // The handle is stored after CreateWindowExW returns, so the creation messages are already in
    // the log when it is cleared.
    ASSERT_TRUE(ce::probe::RunUntil([] { return target != nullptr; }, 1000));
    Log().Clear();

    // The results are kept in variables and checked after the thread has ended, so that a failed
    // check does not leave the thread running.
    BOOL destroyed = DestroyWindow(target);
    BOOL alive = IsWindow(target);
    SetLastError(0);
    // The last error is cleared just before this call and read right after it, so it can come from
    // no other.
    BOOL again = DestroyWindow(target);
    DWORD againError = GetLastError();
    // The window is gone, so the quit message goes to the thread itself; GetMessageW then returns
    // 0 and the loop ends.
    PostThreadMessageW(owner, WM_QUIT, 0, 0);
    EXPECT_EQ(WaitForSingleObject(t, 1000), WAIT_OBJECT_0);
    CloseHandle(t);

    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(alive);
    EXPECT_FALSE(again);
    EXPECT_EQ(againError, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    auto destroy = Log().Named(WM_DESTROY, target);
    auto ncdestroy = Log().Named(WM_NCDESTROY, target);
    ASSERT_EQ(destroy.size(), 1u);
    ASSERT_EQ(ncdestroy.size(), 1u);
    // The call came from the test's thread, yet both messages ran on the thread that made the
    // window.
    EXPECT_EQ(destroy[0].thread, owner);
    EXPECT_EQ(ncdestroy[0].thread, owner);
    EXPECT_EQ(Log().Of(target).back(), static_cast<UINT>(WM_NCDESTROY));
}

TEST_F(WindowTest, PaintComesLastAndUntilValidated) {
    HWND w = Make(WS_VISIBLE, u"Paint");
    // Uses up the paint that showing the window caused, so that what follows starts with nothing
    // to paint.
    Pump();  // the first paint
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
    Log().Clear();
    RECT part{1, 2, 3, 4};
    InvalidateRect(w, &part, TRUE);
    RECT u{};
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    EXPECT_EQ(u.left, 1);
    EXPECT_EQ(u.bottom, 4);
    // Posted after the invalidation and still handled before WM_PAINT, which waits until the queue
    // holds nothing else.
    PostMessageW(w, WM_USER, 0, 0);
    Pump();
    // The default painting erases inside WM_PAINT after an erasing invalidation.
    EXPECT_EQ(Log().Of(w), (Sequence{WM_USER, WM_PAINT, WM_ERASEBKGND}));

    Log().Clear();
    InvalidateRect(w, nullptr, FALSE);
    ValidateRect(w, &part);  // a part leaves the rest to paint
    EXPECT_TRUE(GetUpdateRect(w, nullptr, FALSE));
    ValidateRect(w, nullptr);
    // With the whole window validated no paint is due, and the pump finds nothing to handle.
    EXPECT_EQ(Pump(), 0);

    InvalidateRect(w, nullptr, FALSE);
    Log().Clear();
    // Paints at once, without the queue. The invalidation asked for no erasing, so WM_PAINT comes
    // without WM_ERASEBKGND, and the pump below finds nothing left.
    UpdateWindow(w);
    EXPECT_EQ(Log().Of(w), (Sequence{WM_PAINT}));
    EXPECT_EQ(Pump(), 0);
    // A hidden window is not painted.
    ShowWindow(w, SW_HIDE);
    InvalidateRect(w, nullptr, FALSE);
    Log().Clear();
    EXPECT_EQ(Pump(), 0);
}

}  // namespace
