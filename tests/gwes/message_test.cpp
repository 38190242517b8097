// Message queues: order, blocking on the device clock, sending across threads, quitting,
// registered messages and a long burst of reports that must not lose one.
#include <atomic>
#include <set>

#include "tests/gwes/gwes_fixture.h"
#include "tests/support/last_error.h"

namespace {

using gwes_test::GwesTest;
using gwes_test::kTestClass;
using gwes_test::Log;

// Tests wait for a worker's window by polling IsWindow on this handle, and send to it only once
// the poll succeeds. It is atomic because the storing and the polling happen on different threads.
std::atomic<HWND> gWorkerWindow;  // written by the worker, read by the test

class MessageTest : public GwesTest {
protected:
    // The global outlives each test, so it is cleared here. A handle left by an earlier test could
    // otherwise satisfy the IsWindow poll before the new worker has made its window.
    void SetUp() override {
        GwesTest::SetUp();
        gWorkerWindow = nullptr;
    }
};

using Sequence = std::vector<UINT>;

// A device thread with a window of its own and a message loop, ended by the test.
class Worker {
public:
    // The thread gets the pointer itself, so whatever arg points at must outlive the Worker. The
    // destructor's wait makes a local declared before it good enough.
    explicit Worker(DWORD (*body)(LPVOID), void* arg = nullptr) {
        handle_ = CreateThread(nullptr, 0, body, arg, 0, &id_);
    }
    // WM_QUIT ends a body that sits in MessageLoop; a body that returns by itself only needs the
    // wait. A body that does neither would hang the test here, since the wait has no limit.
    ~Worker() {
        PostThreadMessageW(id_, WM_QUIT, 0, 0);
        WaitForSingleObject(handle_, INFINITE);
        CloseHandle(handle_);
    }
    DWORD Id() const { return id_; }

private:
    HANDLE handle_{};
    DWORD id_ = 0;
};

// GetMessageW returns 0 on WM_QUIT, which ends the loop with that message still in msg. Its wParam
// becomes the thread's exit code, 0 when ~Worker posted it.
DWORD MessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return static_cast<DWORD>(msg.wParam);
}

// A window belongs to the thread that creates it, so it has to be created here, not in the test,
// for messages sent to it to be handled by this loop.
DWORD WindowAndLoop(LPVOID) {
    gWorkerWindow =
        CreateWindowExW(0, kTestClass, u"Worker", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    return MessageLoop();
}

TEST_F(MessageTest, SentThenPostedInOrderThenInputThenPaint) {
    HWND w = Make(WS_VISIBLE, u"Order");
    Pump();
    Log().Clear();
    // The four kinds are raised in the reverse of the order expected below: paint, input, posted,
    // then sent. Arrival order alone would therefore fail the comparison.
    InvalidateRect(w, nullptr, FALSE);
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN, 30000, 30000, 0, 0);
    PostMessageW(w, WM_USER + 1, 0, 0);
    PostMessageW(w, WM_USER + 2, 0, 0);
    {
        // The send comes from another thread because one from the window's own thread would call
        // its procedure directly, without queueing. The closing brace joins the sender, so the
        // pointer to w stays valid for as long as it is used.
        Worker sender(
            [](LPVOID arg) -> DWORD {
                SendNotifyMessageW(*static_cast<HWND*>(arg), WM_USER + 3, 0, 0);
                return 0;
            },
            &w);
        ce::probe::RunFor(1);
    }
    Pump();
    EXPECT_EQ(Log().Of(w), (Sequence{WM_USER + 3, WM_USER + 1, WM_USER + 2, WM_LBUTTONDOWN, WM_PAINT}));
}

TEST_F(MessageTest, PeekCanLeaveTheMessageAndFilters) {
    HWND w = Make(0, u"Peek");
    PostMessageW(w, WM_USER + 1, 1, 2);
    PostMessageW(w, WM_USER + 5, 0, 0);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 2);
    // The range skips WM_USER + 1 at the head of the queue and takes WM_USER + 5 from behind it.
    // The skipped message keeps its place and is what the next unfiltered peek returns.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

    // Filtering by window: thread messages (no window) stay for a NULL filter.
    PostMessageW(nullptr, WM_USER + 7, 0, 0);
    EXPECT_FALSE(PeekMessageW(&msg, w, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(msg.hwnd);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 7));
    EXPECT_FALSE(PostMessageW(HWND(0x7770u), WM_USER, 0, 0));
    EXPECT_LAST_ERROR(ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(MessageTest, GetMessageWaitsOnTheDeviceClock) {
    // A lambda passed as a thread procedure cannot capture, so the id goes through a static. It is
    // assigned on a separate line because a static's initialiser would run only once, even if the
    // test were repeated.
    static DWORD me;
    me = GetCurrentThreadId();
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            Sleep(300);
            PostThreadMessageW(me, WM_USER + 9, 42, 0);
            return 0;
        },
        nullptr, 0, nullptr);
    MSG msg{};
    // Nothing is queued yet, so this blocks until the other thread's sleep ends. The clock starts
    // the test at 0, so 300 in all three time checks means that neither the wait nor the post
    // added any time.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 9));
    EXPECT_EQ(msg.wParam, 42u);
    EXPECT_EQ(ce::probe::Now(), 300u);
    EXPECT_EQ(msg.time, 300u);
    EXPECT_EQ(GetMessageTime(), 300);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
}

// A filter naming no window could never be met: GetMessage says so instead of waiting.
TEST_F(MessageTest, GetMessageWithAWindowThatDoesNotExistFails) {
    MSG msg{};
    PostMessageW(nullptr, WM_USER, 0, 0);  // something for the thread, which the filter excludes
    // Clearing the error first means the code checked below must have been set by GetMessageW, not
    // left over from an earlier call.
    SetLastError(0);
    EXPECT_EQ(GetMessageW(&msg, HWND(0x7770u), 0, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    HWND w = Make(0, u"Gone");
    DestroyWindow(w);
    EXPECT_EQ(GetMessageW(&msg, w, 0, 0), -1);
    EXPECT_FALSE(PeekMessageW(&msg, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // This is the message posted at the start. Finding it here also shows that the failed calls
    // above took nothing from the queue.
    ASSERT_TRUE(PeekMessageW(&msg, HWND(0xFFFFFFFFu), 0, 0, PM_REMOVE)) << "(HWND)-1 takes thread messages";
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
}

// One timer id and time for each call of CountTimer. A timer procedure receives no context
// pointer, so the calls are collected in a global, which the test clears before use.
std::vector<std::pair<UINT, uint64_t>> gTimerCalls;

void CALLBACK CountTimer(HWND, UINT message, UINT id, DWORD time) {
    if (message == WM_TIMER) gTimerCalls.emplace_back(id, time);
}

// Timers come due on the device clock, after everything else in the queue, and go with
// their window.
TEST_F(MessageTest, TimersFireOnTheDeviceClockAfterEverythingElse) {
    HWND w = Make(0, u"Timed");
    ASSERT_EQ(SetTimer(w, 7, 250, nullptr), 7u);
    MSG msg{};
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(ce::probe::Now(), 250u);
    EXPECT_EQ(msg.time, 250u);

    // The clock goes from 250 to 550, past the second due time of 500. The timer is thus already
    // due when WM_USER + 1 is posted, yet the posted message is still returned first.
    ce::probe::RunFor(300);  // due again meanwhile: posted messages still come first
    PostMessageW(w, WM_USER + 1, 0, 0);
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "one WM_TIMER however late it is taken";

    // A thread timer with a procedure: DispatchMessage calls it.
    gTimerCalls.clear();
    // Without a window the id argument is ignored and the system picks one. The returned id is the
    // one to compare with and to pass to KillTimer.
    UINT id = SetTimer(nullptr, 0, 100, CountTimer);
    ASSERT_NE(id, 0u);
    uint64_t start = ce::probe::Now();
    for (int i = 0; i < 3; ++i) {
        // The window's 250 ms timer is still running and comes due during these 300 ms. The
        // (HWND)-1 filter keeps its WM_TIMER out, so all three messages belong to the thread
        // timer.
        ASSERT_TRUE(GetMessageW(&msg, HWND(0xFFFFFFFFu), 0, 0));
        DispatchMessageW(&msg);
    }
    ASSERT_EQ(gTimerCalls.size(), 3u);
    EXPECT_EQ(gTimerCalls[0].first, id);
    EXPECT_EQ(gTimerCalls[2].second, start + 300);
    // This timer has to be stopped before the last peek, which would otherwise find its WM_TIMER
    // and say nothing about the window's timer.
    EXPECT_TRUE(KillTimer(nullptr, id));

    DestroyWindow(w);
    EXPECT_FALSE(KillTimer(w, 7));
    ce::probe::RunFor(1000);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "the window's timer went with it";
}

TEST_F(MessageTest, QuitEndsTheLoopWithItsCode) {
    PostMessageW(nullptr, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG msg{};
    EXPECT_TRUE(GetMessageW(&msg, nullptr, 0, 0));  // posted messages come before the quit
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    // The quit is handed out once: after GetMessageW has returned it, the queue is empty again.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostThreadMessageW(0x1234, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), 1444u);  // ERROR_INVALID_THREAD_ID
}

TEST_F(MessageTest, SendAcrossThreadsRunsOnTheWindowsThread) {
    HWND mine = Make(0, u"Mine");
    Worker worker(WindowAndLoop);
    ASSERT_TRUE(ce::probe::RunUntil([] { return IsWindow(gWorkerWindow) != FALSE; }, 1000));
    Log().Clear();
    static HWND back;
    back = mine;
    Log().answer = [](HWND h, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 1) {
            // While the test thread waits for this answer, ask it something back.
            LRESULT r = SendMessageW(back, WM_USER + 2, wp, 0);
            return r + 1;
        }
        if (m == WM_USER + 2) return static_cast<LRESULT>(wp * 10);
        return std::nullopt;
    };
    // Traced with 4: the worker's window gets WM_USER + 1 and sends WM_USER + 2 back with 4. This
    // thread answers 4 * 10 = 40 from inside its own wait, and the worker adds 1, giving 41.
    EXPECT_EQ(SendMessageW(gWorkerWindow, WM_USER + 1, 4, 0), 41);
    auto seen = Log().All();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].hwnd, gWorkerWindow);
    EXPECT_EQ(seen[0].thread, worker.Id());
    EXPECT_EQ(seen[1].hwnd, mine);
    EXPECT_EQ(seen[1].thread, GetCurrentThreadId());
    EXPECT_EQ(GetWindowTextLengthW(gWorkerWindow), 6);  // answered from the stored title
}

TEST_F(MessageTest, TwoThreadsSendingToEachOtherAtOnceBothGetAnswers) {
    static HWND testWindow;
    testWindow = Make(0, u"Test");
    static std::atomic<LRESULT> workerGot;
    workerGot = 0;
    Worker worker([](LPVOID) -> DWORD {
        gWorkerWindow =
            CreateWindowExW(0, kTestClass, u"Worker", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        Sleep(100);  // the test thread is already waiting for its own answer by now
        // Both threads are now inside SendMessageW. The test thread answers 22 while it waits for
        // the worker, and the worker answers 11 while it waits for the test thread. If a waiting
        // sender did not handle incoming sends, neither call would return.
        workerGot = SendMessageW(testWindow, WM_USER + 2, 0, 0);
        return MessageLoop();
    });
    // The limit of 50 is shorter than the worker's sleep of 100, so this thread's send starts
    // before the worker wakes and sends its own.
    ASSERT_TRUE(ce::probe::RunUntil([] { return IsWindow(gWorkerWindow) != FALSE; }, 50, 1));
    Log().answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 1) return 11;
        if (m == WM_USER + 2) return 22;
        return std::nullopt;
    };
    EXPECT_EQ(SendMessageW(gWorkerWindow, WM_USER + 1, 0, 0), 11);
    // The worker's own answer reaches it when it next runs.
    EXPECT_TRUE(ce::probe::RunUntil([] { return workerGot == 22; }, 100, 1));
    EXPECT_GE(ce::probe::Now(), 100u);
    // Each thread answered the other while waiting for its own answer, on its own thread.
    std::set<std::pair<UINT, bool>> handled;
    // Creating windows also logs messages, all below WM_USER, so they are left out. The flag is
    // true when the test thread handled the message: false for WM_USER + 1, true for WM_USER + 2.
    for (const auto& s : Log().All())
        if (s.message >= WM_USER) handled.emplace(s.message, s.thread == GetCurrentThreadId());
    EXPECT_EQ(handled, (std::set<std::pair<UINT, bool>>{{WM_USER + 1, false}, {WM_USER + 2, true}}));
}

TEST_F(MessageTest, SendingToAWindowWhoseThreadEndedReturnsZero) {
    {
        Worker worker(WindowAndLoop);
        ASSERT_TRUE(ce::probe::RunUntil([] { return IsWindow(gWorkerWindow) != FALSE; }, 1000));
    }
    Log().answer = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return 5; };
    // The thread is gone; its window remains until its process ends and answers directly.
    EXPECT_TRUE(IsWindow(gWorkerWindow));
    EXPECT_EQ(SendMessageW(gWorkerWindow, WM_USER, 0, 0), 5);
    // The answer hook would have given 5, so the 0 shows that no window procedure ran for a handle
    // that names no window.
    EXPECT_EQ(SendMessageW(HWND(0x7774u), WM_USER, 0, 0), 0);
}

TEST_F(MessageTest, ReportsAt125PerSecondQueueWithoutLossWhileTheThreadIsBusy) {
    static HWND target;
    target = Make(0, u"Busy");
    constexpr int kReports = 12500;  // 100 seconds of reports
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            for (int i = 0; i < kReports; ++i) {
                // The wParam numbers the reports, so the comparison with n below catches a lost,
                // repeated or reordered one at the first place it happens.
                PostMessageW(target, WM_USER, static_cast<WPARAM>(i), 0);
                Sleep(8);
            }
            return 0;
        },
        nullptr, 0, nullptr);
    // The last report is posted at 12499 * 8 = 99992 ms and this runs to 100010 ms, so all 12500
    // are waiting before the first is taken.
    ce::probe::RunFor(kReports * 8 + 10);  // busy with something else all along
    MSG msg{};
    int n = 0;
    DWORD lastTime = 0;
    while (PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE)) {
        ASSERT_EQ(msg.wParam, static_cast<WPARAM>(n));
        ASSERT_GE(msg.time, lastTime);
        lastTime = msg.time;
        ++n;
    }
    EXPECT_EQ(n, kReports);
    EXPECT_EQ(lastTime, static_cast<DWORD>((kReports - 1) * 8));
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
}

TEST_F(MessageTest, RegisteredMessagesAreDeviceWideAndIgnoreCase) {
    UINT a = RegisterWindowMessageW(u"Wanderpad.Refresh");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessageW(u"WANDERPAD.refresh"), a);
    UINT b = RegisterWindowMessageW(u"Other");
    EXPECT_NE(b, a);
    EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
    static UINT fromThere;
    // A second program registers the same name in a third mix of cases. Its result comes back
    // through a static, which is read only after WaitForExit.
    device().Processes().RegisterBuiltin(u"\\Windows\\msgs.exe", [](const std::u16string&) -> int {
        fromThere = RegisterWindowMessageW(u"wanderpad.REFRESH");
        return 0;
    });
    uint32_t pid = ce::probe::StartProgram(u"\\Windows\\msgs.exe");
    ce::probe::WaitForExit(pid, 1000);
    EXPECT_EQ(fromThere, a);
}

TEST_F(MessageTest, MessagePositionAndTimeAreThoseOfTheLastMessage) {
    HWND w = Make(WS_VISIBLE, u"Pos");
    Pump();
    ce::probe::RunFor(40);
    // On a screen of 240 by 320, 32767 of 65535 across is 119.99 and 16383 of 65535 down is 79.99.
    // Both are cut to whole pixels, 119 and 79.
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, 65535 / 2, 65535 / 4, 0, 0);
    PostMessageW(w, WM_USER, 0, 0);
    MSG msg{};
    // The posted message is returned ahead of the mouse input, but its position is already the new
    // one, because the stylus moved before it was posted.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    DWORD pos = GetMessagePos();
    EXPECT_EQ(LOWORD(pos), 119);
    EXPECT_EQ(HIWORD(pos), 79);
    EXPECT_EQ(GetMessageTime(), 40);
}

TEST_F(MessageTest, TranslateMessageTypesCharactersForCharacterKeys) {
    HWND w = Make(WS_VISIBLE, u"Keys");
    Pump();
    Log().Clear();
    keybd_event('A', 0x1E, 0, 0);
    keybd_event('A', 0x1E, KEYEVENTF_KEYUP, 0);
    // Shift is held for B and 1 only, which gives "B" and "!", while the A before it stays lower
    // case. The left arrow and the key releases add nothing, and Return adds "\r".
    keybd_event(VK_SHIFT, 0x2A, 0, 0);
    keybd_event('B', 0x30, 0, 0);
    keybd_event('1', 0x02, 0, 0);
    keybd_event(VK_SHIFT, 0x2A, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_LEFT, 0x4B, KEYEVENTF_EXTENDEDKEY, 0);
    keybd_event(VK_RETURN, 0x1C, 0, 0);
    Pump();
    std::u16string typed;
    for (const auto& s : Log().Named(WM_CHAR, w)) typed.push_back(static_cast<char16_t>(s.wParam));
    EXPECT_EQ(typed, u"aB!\r");
    MSG up{};
    up.message = WM_KEYUP;
    // The result tells whether this is a key message, not whether a character was typed: a key
    // release gives TRUE although it types none.
    EXPECT_TRUE(TranslateMessage(&up));
    up.message = WM_USER;
    EXPECT_FALSE(TranslateMessage(&up));
}

TEST_F(MessageTest, MessageBeepIsTraced) {
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    auto beeps = Events("beep");
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].Number("type"), MB_ICONEXCLAMATION);
}

// A window waiting for WM_PAINT under a hidden parent gets none; once it can be seen, it is
// painted, whichever way it came into view (the pump looks for windows to paint without walking
// them all while nothing changed).
TEST_F(MessageTest, AnInvalidWindowIsPaintedOnceItComesIntoView) {
    struct Way {
        const char* name;
        void (*show)(HWND parent, HWND child, HWND shown);
    };
    const Way ways[] = {
        {"shown without redrawing",
         [](HWND parent, HWND, HWND) {
             // SWP_NOREDRAW shows the parent without invalidating anything, so a paint of the
             // child can only come from the invalidation made while it was hidden.
             SetWindowPos(parent, nullptr, 0, 0, 0, 0,
                          SWP_SHOWWINDOW | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"style set", [](HWND parent, HWND, HWND) {
             SetWindowLongW(parent, GWL_STYLE, GetWindowLongW(parent, GWL_STYLE) | WS_VISIBLE);
         }},
        {"moved to a shown parent", [](HWND, HWND child, HWND shown) { SetParent(child, shown); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        HWND shown = MakeAt(WS_VISIBLE, 0, 0, 100, 100);
        HWND parent = MakeAt(0, 0, 0, 100, 100);
        HWND child = MakeAt(WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, parent, 1);
        // This takes the paints that creating the windows caused, so that only the InvalidateRect
        // below is pending for the child.
        Pump();
        InvalidateRect(child, nullptr, FALSE);
        Log().Clear();
        Pump();
        ASSERT_TRUE(Log().Named(WM_PAINT, child).empty());
        way.show(parent, child, shown);
        Log().Clear();
        Pump();
        EXPECT_EQ(Log().Named(WM_PAINT, child).size(), 1u);
        // In the first two cases this destroys the child as well, and the next call merely fails.
        // In the third the child has moved to the shown window and needs its own call.
        DestroyWindow(parent);
        DestroyWindow(child);
        DestroyWindow(shown);
        Pump();
    }
}

}  // namespace
