// System actions, called directly on a booted device with its shell running.
#include "app/actions.h"

#include <windows.h>

#include "app/debug_log.h"
#include "tests/support/device_fixture.h"

namespace {

using ce::testing::DeviceTest;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct Received {
    std::vector<std::pair<UINT, WPARAM>> commands;
};
// A window procedure is a plain function without access to the fixture, so it finds the running
// test's record here; null between tests.
Received* received = nullptr;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && received) received->commands.emplace_back(message, wParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

class ActionsTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // These are globals of the program under test and outlive a test, so both start from a
        // known value.
        logEnabled = 1;
        firstAvailPhys = 0;
        received = &log_;
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = TEXT("ActionTarget");
        ASSERT_TRUE(RegisterClassW(&wc));
        // The shell comes up with the device; its desktop is in front once it has.
        ASSERT_TRUE(ce::probe::RunUntil(
            [] { return GetDesktopWindow() != NULL && GetForegroundWindow() == GetDesktopWindow(); }, 1000));
    }
    void TearDown() override {
        // Cleared before the device goes down, since log_ dies with the fixture and late messages
        // must not be recorded through a dangling pointer.
        received = nullptr;
        logEnabled = 0;
        DeviceTest::TearDown();
    }
    // The window leaves the top 26 pixels to the taskbar at scale 1 and ends at 26 + 294 = 320. It
    // is brought to the front because the actions tested here work on the foreground window.
    HWND MakeWindow(const WCHAR* title, DWORD exStyle = 0) {
        HWND w = CreateWindowExW(exStyle, TEXT("ActionTarget"), title, WS_VISIBLE, 0, 26, 240, 294, NULL,
                                 NULL, NULL, NULL);
        EXPECT_TRUE(w);
        SetForegroundWindow(w);
        return w;
    }
    void Pump() { ce::testing::PumpMessages(); }
    // A missing log reads as empty, so a test fails on the text it looks for instead of on the
    // read.
    std::string Log() { return ReadDeviceFile(u"\\tarnbit.txt").value_or(""); }
    Received log_;
};

// No task is in front, so CloseTask must refuse: the desktop stays visible and in front, the log
// says why, and exactly one beep is traced.
TEST_F(ActionsTest, CloseTaskLeavesTheDesktopAloneAndBeeps) {
    ASSERT_EQ(GetForegroundWindow(), GetDesktopWindow());
    CloseTask();
    EXPECT_TRUE(IsWindowVisible(GetDesktopWindow()));
    EXPECT_EQ(GetForegroundWindow(), GetDesktopWindow());
    std::string log = Log();
    EXPECT_NE(log.find("Close Task: "), std::string::npos);
    EXPECT_NE(log.find("Abort - this is Desktop"), std::string::npos);
    EXPECT_EQ(device().TraceLog().EventsNamed("beep").size(), 1u);
}

TEST_F(ActionsTest, CloseTaskPressesTheOkButtonOfADialog) {
    HWND dialog = MakeWindow(TEXT("Settings"), WS_EX_CAPTIONOKBTN);
    CloseTask();
    // Lets a posted WM_COMMAND reach RecordingProc before the record is checked. DefWindowProcW
    // doesn't close a window on IDOK, so a dialog that still exists shows that CloseTask didn't
    // destroy it.
    Pump();
    EXPECT_TRUE(IsWindow(dialog)) << "the dialog closes itself, not this program";
    ASSERT_EQ(log_.commands.size(), 1u);
    EXPECT_EQ(LOWORD(log_.commands[0].second), IDOK);
    EXPECT_NE(Log().find("sent OK"), std::string::npos);
}

// The same window class as in the dialog test, but without WS_EX_CAPTIONOKBTN, so CloseTask takes
// the destroying path.
TEST_F(ActionsTest, CloseTaskDestroysAnOrdinaryWindowOfAnyProgram) {
    HWND window = MakeWindow(TEXT("Notes"));
    CloseTask();
    EXPECT_FALSE(IsWindow(window));
    std::string log = Log();
    EXPECT_NE(log.find("Real Close wnd="), std::string::npos);
    EXPECT_NE(log.find("Destroy Window"), std::string::npos);
}

// The window in front belongs to another program, as the Settings window does.
TEST_F(ActionsTest, CloseTaskDestroysTheWindowOfAnotherProgram) {
    // Static, because a lambda used as a window procedure can't capture locals; both are reset
    // below since statics keep their values between runs.
    static HWND notes;
    static bool destroyedThere;
    notes = NULL;
    destroyedThere = false;
    RegisterProgram(u"\\Windows\\notes.exe", [](const std::u16string&) -> int {
        WNDCLASSW wc{};
        wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_DESTROY) {
                destroyedThere = true;
                // The 7 travels through WM_QUIT's wParam to the program's return value, where
                // WaitForExit picks it up as the exit code.
                PostQuitMessage(7);
            }
            return DefWindowProcW(w, m, wp, lp);
        };
        wc.lpszClassName = TEXT("NotesMain");
        RegisterClassW(&wc);
        notes = CreateWindowExW(0, TEXT("NotesMain"), TEXT("Notes"), WS_VISIBLE, 0, 26, 240, 294, NULL, NULL,
                                NULL, NULL);
        SetForegroundWindow(notes);
        MSG m;
        while (GetMessageW(&m, NULL, 0, 0) > 0) DispatchMessageW(&m);
        return (int)m.wParam;
    });
    uint32_t pid = ce::probe::StartProgram(u"\\Windows\\notes.exe");
    ASSERT_NE(pid, 0u);
    // CloseTask acts on the window in front, so the other program must have got that far first.
    ASSERT_TRUE(ce::probe::RunUntil([] { return notes != NULL && GetForegroundWindow() == notes; }, 1000));
    CloseTask();
    EXPECT_FALSE(IsWindow(notes));
    EXPECT_NE(GetForegroundWindow(), notes);
    EXPECT_EQ(ce::probe::WaitForExit(pid, 1000), 7) << "the program's own thread saw WM_DESTROY";
    EXPECT_TRUE(destroyedThere);
    EXPECT_NE(Log().find("Destroy Window"), std::string::npos);
    bool traced = false;
    for (auto& e : device().TraceLog().EventsNamed("window"))
        if (e.Text("op") == "destroy" && e.Number("hwnd") == (int64_t)(DWORD)notes) traced = true;
    EXPECT_TRUE(traced);
}

TEST_F(ActionsTest, CloseTaskSendsAShellWindowToTheBack) {
    // A window of the shell process other than the desktop.
    HWND shellWindow = NULL;
    // The thread runs inside the shell's process, so the window it creates belongs to the shell
    // while not being the desktop. The lambda writes `shellWindow` by reference, so the wait below
    // is needed before using it.
    ASSERT_TRUE(StartThreadIn(
        FindProcessByExeName(TEXT("shell32.exe")),
        [&] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = TEXT("ShellTarget");
            RegisterClassW(&wc);
            shellWindow = CreateWindowExW(0, TEXT("ShellTarget"), TEXT("Start"), WS_VISIBLE, 0, 0, 100, 100,
                                          NULL, NULL, NULL, NULL);
            MSG m;
            while (GetMessageW(&m, NULL, 0, 0)) DispatchMessageW(&m);
            return 0u;
        }));
    ASSERT_TRUE(ce::probe::RunUntil([&] { return shellWindow != NULL; }, 1000));
    SetForegroundWindow(shellWindow);
    ASSERT_EQ(GetForegroundWindow(), shellWindow);
    CloseTask();
    ce::probe::RunFor(10);
    EXPECT_TRUE(IsWindow(shellWindow));
    EXPECT_NE(GetForegroundWindow(), shellWindow);
    EXPECT_NE(Log().find("Minimize"), std::string::npos);
    // Makes GetMessageW return 0, which ends the thread's loop.
    PostMessageW(shellWindow, WM_QUIT, 0, 0);
}

TEST_F(ActionsTest, FindProcessByExeNameIgnoresCase) {
    DWORD shell = FindProcessByExeName(TEXT("SHELL32.EXE"));
    // Checked against 0 first, since two failed lookups would also compare equal.
    EXPECT_NE(shell, 0u);
    EXPECT_EQ(FindProcessByExeName(TEXT("shell32.exe")), shell);
    EXPECT_EQ(FindProcessByExeName(TEXT("nothere.exe")), 0u);
}

TEST_F(ActionsTest, FourRotationsReturnToTheFirstOrientationAndNeverPassThree) {
    for (int i = 0; i < 4; ++i) RotateScreen();
    std::vector<int64_t> orientations;
    for (auto& e : device().TraceLog().EventsNamed("display"))
        orientations.push_back(e.Number("orientation"));
    // Each quarter turn has its own bit, so the values go 1, 2, 4 and back to 0; the third turn is
    // 4, not 3.
    EXPECT_EQ(orientations, (std::vector<int64_t>{1, 2, 4, 0}));
    HDC screen = GetDC(NULL);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 240);
    ReleaseDC(NULL, screen);
}

TEST_F(ActionsTest, ShowDesktopAndSwitchTaskChangeTheWindowInFront) {
    HWND first = MakeWindow(TEXT("First"));
    HWND second = MakeWindow(TEXT("Second"));
    ASSERT_EQ(GetForegroundWindow(), second);
    SwitchTask();
    EXPECT_EQ(GetForegroundWindow(), first);
    ShowDesktop();
    EXPECT_EQ(GetForegroundWindow(), GetDesktopWindow());
}

TEST_F(ActionsTest, LaunchProgramHandsFileAndParametersToTheShell) {
    LaunchProgram(TEXT("\\windows\\ctlpnl.exe"), TEXT("cplmain.cpl,23"));
    // Still traced as a launch, which is how the failure can be seen.
    LaunchProgram(TEXT(""), TEXT(""));
    auto launches = device().TraceLog().EventsNamed("launch");
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].Text("file"), "\\windows\\ctlpnl.exe");
    EXPECT_EQ(launches[0].Text("params"), "cplmain.cpl,23");
    EXPECT_EQ(launches[1].Number("ok"), 0) << "an empty program fails silently";
}

TEST_F(ActionsTest, TapKeyPressesAndReleasesTwentyMillisecondsApart) {
    // Read before the call: the press must carry this very time and the release 20 more.
    uint64_t t0 = ce::probe::Now();
    TapKey(VK_OFF);
    auto keys = device().TraceLog().EventsNamed("keybd_event");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].Number("vk"), 0xDF);
    EXPECT_EQ(keys[0].Number("flags"), 0);
    EXPECT_EQ(keys[0].t, t0);
    EXPECT_EQ(keys[1].Number("flags"), KEYEVENTF_KEYUP);
    EXPECT_EQ(keys[1].t, t0 + 20);
}

}  // namespace
