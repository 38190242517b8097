// Wakes reach the threads waiting on what changed: a wait that names its objects looks at
// its condition again only when one of them is woken, at its deadline or at a wake of all.
#include <windows.h>

#include <atomic>

#include "platform/kernel/device.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/sync_objects.h"
#include "platform/probe/probe.h"
#include "tests/support/device_fixture.h"

namespace {

using ce::testing::DeviceTest;

// A thread that waits until `open`, counting how often it looks at its condition.
struct Waiter {
    enum class On { A, B, Anything, TimeOnly } on;
    bool open = false;  // guarded by the kernel lock
    int looks = 0;      // guarded by the kernel lock
    bool done = false;  // guarded by the kernel lock
};

int keyA, keyB, keyNobody;

DWORD WINAPI WaitFor(LPVOID p) {
    auto* w = static_cast<Waiter*>(p);
    ce::Scheduler& sched = ce::Device::Current().Sched();
    auto lock = sched.Lock();
    ce::WaitKeys on;
    switch (w->on) {
        case Waiter::On::A:
            on = {&keyA};
            break;
        case Waiter::On::B:
            on = {&keyB};
            break;
        case Waiter::On::Anything:
            break;
        case Waiter::On::TimeOnly:
            on = ce::WaitKeys::TimeOnly();
            break;
    }
    sched.WaitUntil(
        lock, ce::Self(),
        [&] {
            ++w->looks;
            return w->open;
        },
        ce::Scheduler::kForever, on);
    w->done = true;
    // Parked, not ended: a thread's end wakes every waiter.
    sched.WaitUntil(lock, ce::Self(), nullptr, ce::Scheduler::kForever, ce::WaitKeys::TimeOnly());
    return 0;
}

class WakeTest : public DeviceTest {
protected:
    void Start(Waiter& w) {
        HANDLE t = CreateThread(nullptr, 0, WaitFor, &w, 0, nullptr);
        ASSERT_TRUE(t);
        threads_.push_back(t);
    }
    // Under the kernel lock: opens the listed waiters and wakes `key` (null: every waiter).
    void OpenAndWake(std::initializer_list<Waiter*> open, const void* key) {
        ce::Scheduler& sched = device().Sched();
        auto lock = sched.Lock();
        for (Waiter* w : open) w->open = true;
        if (key)
            sched.Wake(key);
        else
            sched.WakeAll();
    }
    int Looks(const Waiter& w) {
        auto lock = device().Sched().Lock();
        return w.looks;
    }
    bool Done(const Waiter& w) {
        auto lock = device().Sched().Lock();
        return w.done;
    }
    void TearDown() override {
        for (HANDLE t : threads_) {
            TerminateThread(t, 0);
            CloseHandle(t);
        }
        DeviceTest::TearDown();
    }
    std::vector<HANDLE> threads_;
};

TEST_F(WakeTest, AWakeReachesOnlyTheThreadsWaitingOnItAndThoseWaitingOnAnything) {
    Waiter a{Waiter::On::A}, b{Waiter::On::B}, any{Waiter::On::Anything}, timed{Waiter::On::TimeOnly};
    for (Waiter* w : {&a, &b, &any, &timed}) Start(*w);
    ce::probe::RunFor(0);
    for (Waiter* w : {&a, &b, &any, &timed}) ASSERT_EQ(Looks(*w), 1) << "each looked once, then waited";

    // Nobody waits on it: nobody looks again.
    OpenAndWake({}, &keyNobody);
    ce::probe::RunFor(0);
    EXPECT_EQ(Looks(a), 1);
    EXPECT_EQ(Looks(b), 1);
    EXPECT_EQ(Looks(timed), 1);
    EXPECT_EQ(Looks(any), 2) << "a wait that names nothing looks at every wake";

    OpenAndWake({&a, &b}, &keyA);
    ce::probe::RunFor(0);
    EXPECT_TRUE(Done(a));
    EXPECT_EQ(Looks(a), 2);
    EXPECT_FALSE(Done(b)) << "B's condition holds, but nothing it waits on was woken";
    EXPECT_EQ(Looks(b), 1);
    EXPECT_EQ(Looks(timed), 1);

    OpenAndWake({&b}, &keyB);
    ce::probe::RunFor(0);
    EXPECT_TRUE(Done(b));
    EXPECT_FALSE(Done(timed));

    // A wake of all reaches even a thread that waits for time alone.
    OpenAndWake({&timed, &any}, nullptr);
    ce::probe::RunFor(0);
    EXPECT_TRUE(Done(timed));
    EXPECT_TRUE(Done(any));
}


// A critical section that nobody waits on is taken and left without waking anyone; a leave
// wakes the threads blocked on the section.
TEST_F(WakeTest, ACriticalSectionWakesOnlyWhenAThreadWaitsOnIt) {
    Waiter any{Waiter::On::Anything};
    Start(any);
    ce::probe::RunFor(0);
    ASSERT_EQ(Looks(any), 1);

    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    ce::probe::RunFor(0);
    EXPECT_EQ(Looks(any), 1) << "nobody waited on the section";

    EnterCriticalSection(&section);
    HANDLE blocked = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            EnterCriticalSection(static_cast<CRITICAL_SECTION*>(p));
            LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(p));
            return 0;
        },
        &section, 0, nullptr);
    ASSERT_TRUE(blocked);
    ce::probe::RunFor(0);
    const int before = Looks(any);
    LeaveCriticalSection(&section);
    EXPECT_EQ(WaitForSingleObject(blocked, 1000), WAIT_OBJECT_0) << "the leave woke the waiter";
    EXPECT_GT(Looks(any), before) << "the wake of the section also reaches a wait on anything";
    CloseHandle(blocked);
    DeleteCriticalSection(&section);
}

}  // namespace
