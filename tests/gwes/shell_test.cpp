// The shell process and its desktop, the foreground window, and the windows of programs
// that end.
#include <atomic>

#include "platform/kernel/kernel.h"
#include "tests/gwes/gwes_fixture.h"

namespace {

using gwes_test::GwesTest;
using gwes_test::kTestClass;
using gwes_test::Log;

class ShellTest : public GwesTest {
protected:
    // Picks out the trace events that carry this handle's number and returns their "op" texts in
    // the order Events gives them. It compares numbers and asks nothing of the window itself, so
    // it also works for a window that has already been destroyed.
    std::vector<std::string> WindowOps(HWND hwnd) {
        std::vector<std::string> ops;
        for (const auto& e : Events("window"))
            if (e.Number("hwnd") == static_cast<int64_t>(hwnd.value)) ops.push_back(e.Text("op"));
        return ops;
    }
};

TEST_F(ShellTest, TheShellOwnsTheDesktopWindow) {
    HWND desktop = GetDesktopWindow();
    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop.value % 4, 0u);  // handles leave the low bits free
    WCHAR text[64];
    GetClassNameW(desktop, text, 64);
    EXPECT_EQ(std::u16string(text), u"DesktopExplorerWindow");
    GetWindowTextW(desktop, text, 64);
    EXPECT_EQ(std::u16string(text), u"Desktop");
    EXPECT_TRUE(IsWindowVisible(desktop));
    RECT r{};
    GetWindowRect(desktop, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 240);
    EXPECT_EQ(r.bottom, 320);
    DWORD pid = 0;
    DWORD thread = GetWindowThreadProcessId(desktop, &pid);
    // The desktop runs on a thread other than the test's, so the WM_CLOSE sent below crosses
    // threads, and SendMessageW returns only after that thread has handled it.
    EXPECT_NE(thread, GetCurrentThreadId());
    auto process = device().Processes().FindProcess(pid);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->ExeName(), u"shell32.exe");
    EXPECT_EQ(GetForegroundWindow(), desktop);
    EXPECT_EQ(FindWindowW(u"DesktopExplorerWindow", u"Desktop"), desktop);
    // Closing the desktop does nothing.
    SendMessageW(desktop, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(desktop));
    auto ops = WindowOps(desktop);
    // The whole list is compared, so a "hide" or "destroy" caused by the WM_CLOSE would fail here
    // as an extra entry.
    EXPECT_EQ(ops, (std::vector<std::string>{"show", "foreground"}));
}

TEST_F(ShellTest, TheDesktopIsForegroundWhenNothingElseShows) {
    HWND desktop = GetDesktopWindow();
    HWND a = Make(WS_VISIBLE, u"A");
    HWND b = Make(WS_VISIBLE, u"B");
    EXPECT_EQ(GetForegroundWindow(), b);
    ShowWindow(b, SW_HIDE);
    // B still exists but is hidden, so the foreground passes to the next visible window below it.
    EXPECT_EQ(GetForegroundWindow(), a);
    DestroyWindow(a);
    EXPECT_EQ(GetForegroundWindow(), desktop);
    ShowWindow(b, SW_SHOW);
    EXPECT_EQ(GetForegroundWindow(), b);
    ShowWindow(b, SW_MINIMIZE);  // behind everything, the desktop in front of it
    EXPECT_EQ(GetForegroundWindow(), desktop);
    // Minimizing keeps the window in the z-order: it is found directly behind the desktop.
    EXPECT_EQ(GetWindow(desktop, GW_HWNDNEXT), b);

    // The desktop comes forward when it is made the foreground window.
    ShowWindow(b, SW_SHOW);
    // GW_HWNDFIRST gives the top of the whole z-order from whichever top-level window it starts
    // at, so b can be asked both here and when the desktop is in front.
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), b);
    ASSERT_TRUE(SetForegroundWindow(desktop));
    EXPECT_EQ(GetForegroundWindow(), desktop);
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), desktop);
    // Creation gives the first "show" and "foreground", SW_HIDE the "hide", the first SW_SHOW
    // another pair. Minimizing adds no entry, and the SW_SHOW after it adds "foreground" alone,
    // since the window was not hidden in between.
    EXPECT_EQ(WindowOps(b),
              (std::vector<std::string>{"show", "foreground", "hide", "show", "foreground", "foreground"}));
}

TEST_F(ShellTest, SetForegroundWithTheLowBitBringsOwnedWindowsForward) {
    HWND owner = Make(WS_VISIBLE, u"Owner");
    HWND dialog = CreateWindowExW(0, kTestClass, u"Dialog", WS_POPUP | WS_VISIBLE, 20, 60, 200, 150, owner,
                                  nullptr, nullptr, nullptr);
    HWND other = Make(WS_VISIBLE, u"Other");
    ASSERT_TRUE(owner && dialog && other);
    // Walks the top-level windows from front to back until GW_HWNDNEXT gives null. The desktop is
    // itself in that list, so it serves as the starting point wherever it stands.
    auto order = [] {
        std::vector<HWND> out;
        for (HWND h = GetWindow(GetDesktopWindow(), GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT))
            out.push_back(h);
        return out;
    };
    HWND desktop = GetDesktopWindow();
    // Each new visible window went to the top, so the list is the reverse of the creation order,
    // with the desktop at the end.
    EXPECT_EQ(order(), (std::vector<HWND>{other, dialog, owner, desktop}));

    ASSERT_TRUE(SetForegroundWindow(owner));  // the window alone
    EXPECT_EQ(order(), (std::vector<HWND>{owner, other, dialog, desktop}));
    EXPECT_EQ(GetForegroundWindow(), owner);

    // Leaves other, owner, dialog, desktop, so the next call has to lift both the owner and its
    // dialog past other.
    SetForegroundWindow(other);
    ASSERT_TRUE(SetForegroundWindow(HWND(owner.value | 1u)));  // with its owned windows
    EXPECT_EQ(order(), (std::vector<HWND>{dialog, owner, other, desktop}));
    // The dialog ends up in front of its owner and takes the foreground, although the call named
    // the owner.
    EXPECT_EQ(GetForegroundWindow(), dialog);
    auto events = Events("window");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().Text("op"), "foreground");
    EXPECT_EQ(events.back().Text("title"), "Dialog");

    // Apart from the flag in the low bit this is handle 0x7770, which names no window; the flag
    // does not make the call succeed.
    EXPECT_FALSE(SetForegroundWindow(HWND(0x7771u)));
}

// A program with a window of its own, as the product's programs are.
std::atomic<DWORD> gDestroyedOnThread{0};
// Written on the program's thread and read on the test's, hence atomic. AppMain stores its thread
// here to be compared with the one that ran WM_DESTROY.
std::atomic<DWORD> gAppThread{0};

// Notes which thread the window's destruction runs on and leaves every message to the default
// procedure.
LRESULT CALLBACK AppProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) gDestroyedOnThread = GetCurrentThreadId();
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The exit code tells a failed registration (1) from a failed creation (2). After that the message
// loop keeps the program alive until the test terminates it.
int AppMain(const std::u16string&) {
    gAppThread = GetCurrentThreadId();
    WNDCLASSW wc{};
    wc.lpfnWndProc = AppProc;
    wc.lpszClassName = u"AppWindow";
    if (!RegisterClassW(&wc)) return 1;
    HWND w = CreateWindowExW(0, u"AppWindow", u"App", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    if (!w) return 2;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    return 0;  // never reached: the test ends the program
}

TEST_F(ShellTest, AProgramsWindowsAndClassesGoWhenItEnds) {
    device().Processes().RegisterBuiltin(u"\\Windows\\app.exe", AppMain);
    uint32_t pid = ce::probe::StartProgram(u"\\Windows\\app.exe");
    ASSERT_NE(pid, 0u);
    // The program makes its window on its own thread, some time after StartProgram returns, so the
    // test waits for the window to appear.
    ASSERT_TRUE(ce::probe::RunUntil([] { return FindWindowW(u"AppWindow", nullptr) != nullptr; }, 1000));
    HWND app = FindWindowW(u"AppWindow", u"App");
    EXPECT_EQ(GetForegroundWindow(), app);
    DWORD owner = 0;
    GetWindowThreadProcessId(app, &owner);
    EXPECT_EQ(owner, pid);

    HANDLE process = OpenProcess(0, FALSE, pid);
    ASSERT_TRUE(TerminateProcess(process, 9));
    // TerminateProcess does not itself wait for the end of the process; the checks on the window
    // and the class hold only once the process handle is signalled.
    EXPECT_EQ(WaitForSingleObject(process, 1000), WAIT_OBJECT_0);
    CloseHandle(process);
    EXPECT_FALSE(IsWindow(app));
    EXPECT_FALSE(FindWindowW(u"AppWindow", nullptr));
    EXPECT_EQ(gDestroyedOnThread.load(), gAppThread.load());  // on the program's own thread
    EXPECT_EQ(GetForegroundWindow(), GetDesktopWindow());
    auto ops = WindowOps(app);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back(), "destroy");

    // Its class went with it: the program starts again and registers it anew.
    gDestroyedOnThread = 0;
    pid = ce::probe::StartProgram(u"\\Windows\\app.exe");
    ASSERT_TRUE(ce::probe::RunUntil([] { return FindWindowW(u"AppWindow", nullptr) != nullptr; }, 1000));
    // Had the class outlived the first run, RegisterClassW would have failed and AppMain would
    // have returned 1 without a window.
    EXPECT_TRUE(ce::probe::IsRunning(pid));
}

TEST_F(ShellTest, ARebootStartsTheShellAgain) {
    HWND before = GetDesktopWindow();
    DWORD oldPid = 0;
    GetWindowThreadProcessId(before, &oldPid);
    KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr);
    // During the restart there may be no desktop window at all, so the condition refuses null as
    // well as the old handle.
    ASSERT_TRUE(ce::probe::RunUntil(
        [&] {
            HWND now = GetDesktopWindow();
            return now && now != before;
        },
        5000));
    HWND after = GetDesktopWindow();
    DWORD pid = 0;
    GetWindowThreadProcessId(after, &pid);
    EXPECT_NE(pid, oldPid);
    EXPECT_EQ(device().Processes().FindProcess(pid)->ExeName(), u"shell32.exe");
    EXPECT_FALSE(IsWindow(before));
}

}  // namespace
