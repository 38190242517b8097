// The device clock: virtual time jumps to the next deadline only when every device thread
// waits, so timed code runs instantly and to the millisecond.
#include <windows.h>

#include <atomic>
#include <ctime>
#include <vector>

#include "tests/support/device_fixture.h"

namespace {

using ce::testing::DeviceTest;

struct SleepLog {
    DWORD period;
    int count;
    std::vector<DWORD> wakes;
};

DWORD WINAPI SleepLoop(LPVOID param) {
    auto* log = static_cast<SleepLog*>(param);
    for (int i = 0; i < log->count; ++i) {
        Sleep(log->period);
        log->wakes.push_back(GetTickCount());
    }
    return 0;
}

class ClockTest : public DeviceTest {};

TEST_F(ClockTest, TwentyFiveSecondRetryLoopTakesExactlyTwentyFiveSecondsOfDeviceTime) {
    SleepLog log{1000, 25, {}};
    DWORD start = GetTickCount();
    HANDLE t = CreateThread(nullptr, 0, SleepLoop, &log, 0, nullptr);
    ASSERT_TRUE(t);
    ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    ASSERT_EQ(log.wakes.size(), 25u);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(log.wakes[i], start + 1000u * (i + 1)) << "wake " << i;
    EXPECT_EQ(GetTickCount(), start + 25000u);
    CloseHandle(t);
}

TEST_F(ClockTest, ThreadsWithDifferentPeriodsWakeAtTheirOwnDeadlines) {
    SleepLog a{300, 3, {}}, b{500, 2, {}};
    HANDLE ta = CreateThread(nullptr, 0, SleepLoop, &a, 0, nullptr);
    HANDLE tb = CreateThread(nullptr, 0, SleepLoop, &b, 0, nullptr);
    HANDLE both[] = {ta, tb};
    ASSERT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(a.wakes, (std::vector<DWORD>{300, 600, 900}));
    EXPECT_EQ(b.wakes, (std::vector<DWORD>{500, 1000}));
    CloseHandle(ta);
    CloseHandle(tb);
}

DWORD WINAPI BusyWithoutWaiting(LPVOID param) {
    auto* seen = static_cast<DWORD*>(param);
    DWORD first = GetTickCount();
    volatile unsigned sink = 0;
    for (int i = 0; i < 200000; ++i) sink = sink + i;
    *seen = GetTickCount() - first;
    return 0;
}

TEST_F(ClockTest, TimeStandsStillWhileAnyDeviceThreadRuns) {
    DWORD elapsed = 12345;
    HANDLE busy = CreateThread(nullptr, 0, BusyWithoutWaiting, &elapsed, 0, nullptr);
    // The probe sleeps meanwhile; the busy thread never waits, so no time may pass for it.
    Sleep(5000);
    ASSERT_EQ(WaitForSingleObject(busy, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(elapsed, 0u);
    CloseHandle(busy);
}

TEST_F(ClockTest, LocalTimeFollowsTheDeviceClock) {
    std::tm boot{};
    boot.tm_year = 2004 - 1900;
    boot.tm_mon = 0;
    boot.tm_mday = 31;
    boot.tm_hour = 23;
    boot.tm_min = 59;
    boot.tm_sec = 30;
    ce::probe::SetBootTime(timegm(&boot));
    DWORD t0 = GetTickCount();
    ce::probe::RunFor(31500 - t0 % 1000);  // to a whole second plus 500 ms past the minute
    SYSTEMTIME st{};
    GetLocalTime(&st);
    EXPECT_EQ(st.wYear, 2004);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wHour, 0);
    EXPECT_EQ(st.wMinute, 0);
    EXPECT_EQ(st.wSecond, 1);
    EXPECT_EQ(st.wMilliseconds, 500);
}

class RealClockTest : public DeviceTest {
protected:
    ce::DeviceConfig Config() override {
        ce::DeviceConfig c;
        c.clock = ce::ClockMode::Real;
        return c;
    }
};

TEST_F(RealClockTest, ShortSleepReturnsAfterAtLeastItsTime) {
    DWORD before = GetTickCount();
    Sleep(20);
    EXPECT_GE(GetTickCount() - before, 20u);
}

// A test looks at the device only once every thread due at that moment has come to a wait:
// what it sees never depends on how long the host takes to run them.
std::atomic<int> gBusyDone{0};

DWORD WINAPI WorkAfterAWhile(LPVOID) {
    Sleep(100);
    volatile uint64_t sum = 0;
    for (uint64_t i = 0; i < 20000000; ++i) sum = sum + i;  // long on the host, no time on the device
    gBusyDone = 1;
    Sleep(100000);
    return 0;
}

TEST_F(ClockTest, RunForReturnsOnlyOnceTheDeviceIsIdle) {
    gBusyDone = 0;
    HANDLE t = CreateThread(nullptr, 0, WorkAfterAWhile, nullptr, 0, nullptr);
    ce::probe::RunFor(100);  // due at the same moment as the worker
    EXPECT_EQ(gBusyDone.load(), 1);
    EXPECT_EQ(ce::probe::Now(), 100u) << "device time did not move while it worked";
    TerminateThread(t, 0);
    CloseHandle(t);
}

}  // namespace
