// Events, waits with time-outs, critical sections and thread ends.
#include <windows.h>

#include <vector>

#include "platform/kernel/kernel.h"
#include "tests/support/device_fixture.h"
#include "tests/support/last_error.h"

namespace {

using ce::testing::DeviceTest;

// Checks how the device's events, mutexes, critical sections and thread handles behave when
// several threads, or two programs, use them at once. Where a helper thread reports back, it
// writes into storage on the test's stack, so that thread has to end before the test returns.
// Expected times are exact ticks, not ranges: they hold because the clock advances with sleeps and
// time-outs and not with the work done between them. Some tests compare with absolute ticks such
// as 150 or 5 and so count on the clock reading zero when their body begins.
class SyncTest : public DeviceTest {};

struct Signaller {
    HANDLE event;
    DWORD delay;
};

// The delay starts when this thread first runs, not when it is created. With an exact clock both
// fall on the same tick once the creator waits.
DWORD WINAPI SignalAfter(LPVOID p) {
    auto* s = static_cast<Signaller*>(p);
    Sleep(s->delay);
    SetEvent(s->event);
    return 0;
}

TEST_F(SyncTest, WaitTimesOutAtItsDeadlineAndWakesWhenSignalled) {
    HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    DWORD t0 = GetTickCount();
    // Nothing has signalled the event yet, so this wait has to use up its whole 250 ms.
    EXPECT_EQ(WaitForSingleObject(e, 250), WAIT_TIMEOUT);
    EXPECT_EQ(GetTickCount(), t0 + 250);

    // The thread gets a pointer to this local, so the wait on the thread's handle further down
    // must come before the end of the test.
    Signaller s{e, 700};
    HANDLE t = CreateThread(nullptr, 0, SignalAfter, &s, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 5000), WAIT_OBJECT_0);
    // 250 ms of the first wait plus the 700 ms delay gives 950; the 5000 ms limit is far from
    // reached.
    EXPECT_EQ(GetTickCount(), t0 + 950);
    // Auto-reset: the wait consumed the signal.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    CloseHandle(e);
}

// Filled in by the thread and read by the test after that thread has ended, so the fields need no
// lock.
struct Waiter {
    HANDLE event;
    DWORD result = 0;
    DWORD when = 0;
};

// The limit of 1000 ms lets a thread that the event never releases end by itself, with a time-out
// as its result.
DWORD WINAPI WaitOnce(LPVOID p) {
    auto* w = static_cast<Waiter*>(p);
    w->result = WaitForSingleObject(w->event, 1000);
    w->when = GetTickCount();
    return 0;
}

TEST_F(SyncTest, ManualResetReleasesEveryWaiterAutoResetOnlyOne) {
    // One pass for each kind of event, with everything else the same, so the different counts come
    // from the reset mode alone.
    for (BOOL manual : {TRUE, FALSE}) {
        HANDLE e = CreateEventW(nullptr, manual, FALSE, nullptr);
        DWORD t0 = GetTickCount();
        Waiter w[3] = {{e}, {e}, {e}};
        HANDLE th[3];
        for (int i = 0; i < 3; ++i) th[i] = CreateThread(nullptr, 0, WaitOnce, &w[i], 0, nullptr);
        // Lets all three threads reach their wait before the event is set, so the set has three
        // waiters to choose from.
        Sleep(100);
        SetEvent(e);
        // Waits for all threads, not the first. With the auto-reset event this lasts until tick t0
        // + 1000, when the two left over give up.
        WaitForMultipleObjects(3, th, TRUE, INFINITE);
        int released = 0;
        for (auto& x : w) {
            if (x.result == WAIT_OBJECT_0) {
                ++released;
                // WAIT_OBJECT_0 is zero, the same as the default of `result`, so the time is what
                // shows that the thread really came back from its wait.
                EXPECT_EQ(x.when, t0 + 100);
            } else {
                EXPECT_EQ(x.result, WAIT_TIMEOUT);
                EXPECT_EQ(x.when, t0 + 1000);
            }
        }
        // A manual-reset event stays set and frees all three; an auto-reset event is used up by
        // the first thread it frees, so two time out.
        EXPECT_EQ(released, manual ? 3 : 1) << (manual ? "manual" : "auto");
        for (HANDLE h : th) CloseHandle(h);
        CloseHandle(e);
    }
}

// The counters are plain integers because they change only while `lock` is held; if the lock let
// two threads in, `maxInside` would reach 2.
struct Shared {
    CRITICAL_SECTION lock;
    int inside = 0;
    int maxInside = 0;
    int total = 0;
};

DWORD WINAPI Contend(LPVOID p) {
    auto* s = static_cast<Shared*>(p);
    for (int i = 0; i < 50; ++i) {
        EnterCriticalSection(&s->lock);
        EnterCriticalSection(&s->lock);  // recursion is allowed for the owner
        ++s->inside;
        if (s->inside > s->maxInside) s->maxInside = s->inside;
        Sleep(1);  // hold the section across a wait so the others must block
        ++s->total;
        --s->inside;
        // Two leaves match the two enters. After the first the thread still owns the section, and
        // only the second lets another thread in.
        LeaveCriticalSection(&s->lock);
        LeaveCriticalSection(&s->lock);
    }
    return 0;
}

// Named objects are the device's: another program creating the same name gets the same
// object and is told it already existed.
TEST_F(SyncTest, NamedEventsAndMutexesAreSharedAcrossProcesses) {
    // A stale error code, so that the zero read after the create proves the call itself cleared
    // it.
    SetLastError(1234);
    // Manual reset matters here: the event must stay set through two successful waits below.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"Wanderpad.Ready");
    ASSERT_TRUE(ready);
    EXPECT_EQ(GetLastError(), 0u);
    HANDLE lock = CreateMutexW(nullptr, TRUE, u"Wanderpad.Lock");  // owned by this thread
    ASSERT_TRUE(lock);
    EXPECT_EQ(GetLastError(), 0u);

    // Static, so that the program body below can write them without a capture and the test can
    // read them afterwards.
    static DWORD eventError, mutexError, mutexWait, wrongKindError;
    static HANDLE wrongKind;
    device().Processes().RegisterBuiltin(u"\\Windows\\other.exe", [](const std::u16string&) -> int {
        // Asks for auto-reset and already signalled, the opposite of how the event was first made
        // on both counts.
        HANDLE e = CreateEventW(nullptr, FALSE, TRUE, u"Wanderpad.Ready");  // its arguments are ignored
        eventError = GetLastError();
        HANDLE m = CreateMutexW(nullptr, TRUE, u"Wanderpad.Lock");
        // Read straight after the create, since the following calls may set the error code again.
        mutexError = GetLastError();
        mutexWait = WaitForSingleObject(m, 0);  // the other program owns it
        // The name already belongs to an event, so a mutex cannot take it: the result is a null
        // handle and ERROR_INVALID_HANDLE.
        wrongKind = CreateMutexW(nullptr, FALSE, u"Wanderpad.Ready");
        wrongKindError = GetLastError();
        SetEvent(e);
        CloseHandle(m);
        CloseHandle(e);
        return 0;
    });
    uint32_t pid = ce::probe::StartProgram(u"\\Windows\\other.exe");
    ASSERT_NE(pid, 0u);
    EXPECT_EQ(WaitForSingleObject(ready, 1000), WAIT_OBJECT_0) << "set through the other program's handle";
    // The program has ended by this point, so the statics it wrote are complete before the checks
    // below read them.
    EXPECT_EQ(ce::probe::WaitForExit(pid, 1000), 0);
    EXPECT_EQ(eventError, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(mutexError, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(mutexWait, static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_FALSE(wrongKind);
    EXPECT_EQ(wrongKindError, static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // A second wait succeeds only if the first did not use up the signal, so the other program's
    // request for auto-reset had no effect.
    EXPECT_EQ(WaitForSingleObject(ready, 0), WAIT_OBJECT_0) << "manual reset, as first created";

    // Unnamed objects are never shared; a name whose last handle closed is free again.
    HANDLE a = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE b = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    SetEvent(a);
    // Setting `a` leaves `b` unsignalled, which shows that two events without names are two
    // objects.
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
    CloseHandle(a);
    CloseHandle(b);
    ReleaseMutex(lock);
    CloseHandle(lock);
    // The other program closed its own handle before it ended, so this is the last one and the
    // name goes with it.
    CloseHandle(ready);
    HANDLE again = CreateEventW(nullptr, FALSE, FALSE, u"Wanderpad.Ready");
    EXPECT_EQ(GetLastError(), 0u);
    // The old event was manual-reset and still set, so a time-out here can only come from a fresh
    // object.
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_TIMEOUT) << "a new event";
    CloseHandle(again);
}

TEST_F(SyncTest, CriticalSectionAdmitsOneThreadAtATime) {
    Shared s;
    InitializeCriticalSection(&s.lock);
    HANDLE th[3];
    for (auto& h : th) h = CreateThread(nullptr, 0, Contend, &s, 0, nullptr);
    ASSERT_EQ(WaitForMultipleObjects(3, th, TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(s.maxInside, 1);
    // Three threads times 50 rounds; a lost update would leave the total short.
    EXPECT_EQ(s.total, 150);
    EXPECT_EQ(GetTickCount(), 150u);  // 150 one-millisecond holds, strictly one after another
    // Succeeds only if the threads undid every nested enter, leaving the section without an owner.
    EXPECT_TRUE(TryEnterCriticalSection(&s.lock));
    LeaveCriticalSection(&s.lock);
    DeleteCriticalSection(&s.lock);
    for (HANDLE h : th) CloseHandle(h);
}

// `entered` is set while the section is held, so it stays false for as long as the thread is
// blocked.
struct Blocked {
    CRITICAL_SECTION* section;
    bool entered = false;
};

DWORD WINAPI EnterAndLeave(LPVOID p) {
    auto* b = static_cast<Blocked*>(p);
    EnterCriticalSection(b->section);
    b->entered = true;
    LeaveCriticalSection(b->section);
    return 0;
}

// A thread ended while it waits for a section never takes it, and the next waiter still does
// when the owner leaves.
TEST_F(SyncTest, AThreadEndedWhileWaitingOnASectionLeavesItToTheNextWaiter) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    // The test owns the section first, so both threads must block on their enter.
    EnterCriticalSection(&section);
    Blocked first{&section}, second{&section};
    HANDLE a = CreateThread(nullptr, 0, EnterAndLeave, &first, 0, nullptr);
    HANDLE b = CreateThread(nullptr, 0, EnterAndLeave, &second, 0, nullptr);
    // Gives both threads time to run up to the section. It is also the only step that should move
    // the clock before the check for tick 5.
    Sleep(5);
    ASSERT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT) << "both wait on the section";
    // 9 differs from the 0 that the thread function returns, so the exit code tells a forced end
    // from a normal one.
    ASSERT_TRUE(TerminateThread(a, 9));
    EXPECT_EQ(WaitForSingleObject(a, 1000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(a, &code);
    EXPECT_EQ(code, 9u);
    EXPECT_FALSE(first.entered);
    EXPECT_FALSE(second.entered) << "the owner still holds it";

    LeaveCriticalSection(&section);
    EXPECT_EQ(WaitForSingleObject(b, 1000), WAIT_OBJECT_0) << "the leave woke the remaining waiter";
    EXPECT_TRUE(second.entered);
    // Still 5: the waits on `a` and `b` returned at once instead of running towards their 1000 ms
    // limits.
    EXPECT_EQ(GetTickCount(), 5u);
    EXPECT_TRUE(TryEnterCriticalSection(&section)) << "nobody holds it now";
    LeaveCriticalSection(&section);

    // Its count of waiters is back to none: a thread that blocks again is woken again.
    EnterCriticalSection(&section);
    Blocked third{&section};
    HANDLE c = CreateThread(nullptr, 0, EnterAndLeave, &third, 0, nullptr);
    Sleep(5);
    EXPECT_FALSE(third.entered);
    LeaveCriticalSection(&section);
    EXPECT_EQ(WaitForSingleObject(c, 1000), WAIT_OBJECT_0);
    EXPECT_TRUE(third.entered);
    for (HANDLE h : {a, b, c}) CloseHandle(h);
    DeleteCriticalSection(&section);
}

// `held` tells the test that the thread owns the section, and `release` tells the thread to give
// it up.
struct Holder {
    CRITICAL_SECTION* section;
    HANDLE held;
    HANDLE release;
};

DWORD WINAPI HoldUntilReleased(LPVOID p) {
    auto* h = static_cast<Holder*>(p);
    EnterCriticalSection(h->section);
    SetEvent(h->held);
    WaitForSingleObject(h->release, INFINITE);
    LeaveCriticalSection(h->section);
    return 0;
}

// Only the owner's leaves count: another thread's leave, or one more leave than enters,
// changes nothing.
TEST_F(SyncTest, ALeaveByAThreadThatDoesNotOwnTheSectionChangesNothing) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    Holder h{&section, CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    HANDLE owner = CreateThread(nullptr, 0, HoldUntilReleased, &h, 0, nullptr);
    // Without this handshake the leaves below could run before the thread has entered, and would
    // then meet a section without an owner.
    ASSERT_EQ(WaitForSingleObject(h.held, 1000), WAIT_OBJECT_0);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    EXPECT_FALSE(TryEnterCriticalSection(&section)) << "the owner still holds it";
    // The count reads 1 after one enter and 0 when free, so 1 here means neither foreign leave was
    // subtracted.
    EXPECT_EQ(section.LockCount, 1u);

    SetEvent(h.release);
    ASSERT_EQ(WaitForSingleObject(owner, 1000), WAIT_OBJECT_0);
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);  // one more than entered
    // The surplus leave stops at 0 instead of going below it; otherwise the next enter would not
    // bring the count to 1.
    EXPECT_EQ(section.LockCount, 0u);
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    EXPECT_EQ(section.LockCount, 1u);
    LeaveCriticalSection(&section);
    for (HANDLE x : {owner, h.held, h.release}) CloseHandle(x);
    DeleteCriticalSection(&section);
}

DWORD WINAPI SleepLong(LPVOID) {
    Sleep(60000);
    return 1;
}

// ExitThread does not return, so the function needs no return value; 42 becomes the thread's exit
// code.
DWORD WINAPI ExitEarly(LPVOID) {
    ExitThread(42);
}

TEST_F(SyncTest, TerminateAndExitThreadSetTheExitCodeAndSignalTheThread) {
    HANDLE sleeper = CreateThread(nullptr, 0, SleepLong, nullptr, 0, nullptr);
    // Lets the thread start and settle into its long sleep, so the termination hits a thread that
    // is waiting.
    Sleep(10);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(sleeper, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    ASSERT_TRUE(TerminateThread(sleeper, 7));
    EXPECT_EQ(WaitForSingleObject(sleeper, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(GetTickCount(), 10u);  // it ended at once, not after its sleep
    ASSERT_TRUE(GetExitCodeThread(sleeper, &code));
    EXPECT_EQ(code, 7u);

    HANDLE early = CreateThread(nullptr, 0, ExitEarly, nullptr, 0, nullptr);
    WaitForSingleObject(early, INFINITE);
    GetExitCodeThread(early, &code);
    EXPECT_EQ(code, 42u);
    CloseHandle(sleeper);
    CloseHandle(early);
}

DWORD WINAPI ReportIds(LPVOID p) {
    auto* ids = static_cast<DWORD*>(p);
    ids[0] = GetCurrentThreadId();
    ids[1] = GetCurrentProcessId();
    ids[2] = static_cast<DWORD>(GetThreadPriority(GetCurrentThread()));
    return 0;
}

TEST_F(SyncTest, ThreadIdentityAndPriority) {
    DWORD ids[3] = {};
    DWORD reported = 0;
    // Created suspended so that its priority is set before its first instruction; otherwise it
    // could report the default one.
    HANDLE t = CreateThread(nullptr, 0, ReportIds, ids, CREATE_SUSPENDED, &reported);
    ASSERT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_LOWEST));
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_LOWEST);
    // A refused priority must leave the earlier one in place, which the thread's own report in
    // ids[2] confirms.
    EXPECT_FALSE(SetThreadPriority(t, 8));
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
    ResumeThread(t);
    WaitForSingleObject(t, INFINITE);
    EXPECT_EQ(ids[0], reported);
    EXPECT_NE(ids[0], GetCurrentThreadId());
    EXPECT_EQ(ids[1], GetCurrentProcessId());
    EXPECT_EQ(ids[2], static_cast<DWORD>(THREAD_PRIORITY_LOWEST));
    ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_ABOVE_NORMAL);
    CloseHandle(t);
}

TEST_F(SyncTest, InvalidHandlesFail) {
    EXPECT_EQ(WaitForSingleObject(HANDLE(0x7777u), 0), WAIT_FAILED);
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(HANDLE(0x7777u)));
    EXPECT_FALSE(SetEvent(HANDLE(0x7777u)));
    HANDLE e = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    EXPECT_TRUE(CloseHandle(e));
    EXPECT_FALSE(CloseHandle(e));  // a closed handle is gone
}

}  // namespace

namespace {

// `seenByNewThread` ends as 1 if the creator had finished, 0 if the thread ran too early, and
// stays -1 if it never ran.
struct StartOrder {
    volatile LONG creatorDone = 0;
    LONG seenByNewThread = -1;
};

DWORD WINAPI RecordStart(LPVOID p) {
    auto* order = static_cast<StartOrder*>(p);
    // Exchanging 0 for 0 changes nothing, which makes this an atomic read of the flag.
    order->seenByNewThread = InterlockedCompareExchange(&order->creatorDone, 0, 0);
    return 0;
}

TEST_F(SyncTest, ANewThreadStartsOnceItsCreatorOfEqualPriorityWaits) {
    StartOrder order;
    HANDLE t = CreateThread(nullptr, 0, RecordStart, &order, 0, nullptr);
    // The creator keeps the processor: this runs before the new thread's first instruction.
    volatile unsigned sink = 0;
    // The volatile `sink` keeps the loop from being optimised away, and nothing in it waits, so
    // the creator never gives up its turn.
    for (int i = 0; i < 100000; ++i) sink = sink + i;
    // Must come after the loop and before the wait: the wait is where the new thread gets its turn
    // to read the flag.
    InterlockedExchange(&order.creatorDone, 1);
    WaitForSingleObject(t, INFINITE);
    EXPECT_EQ(order.seenByNewThread, 1);
    CloseHandle(t);
}

}  // namespace
