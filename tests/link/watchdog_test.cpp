// The watchdog thread at teardown: asked to stop and woken, it ends by itself, also when the
// teardown comes while it is inside one of its locked sections; it is cut short only when it
// has not ended within three seconds of device time.
#include <windows.h>

#include "app/debug_log.h"
#include "app/pointer_state.h"
#include "link/cursor.h"
#include "link/discovery.h"
#include "link/link.h"
#include "platform/probe/bluetooth_probe.h"
#include "platform/probe/probe.h"
#include "tests/support/device_fixture.h"

namespace {

using ce::testing::DeviceTest;
namespace bt = ce::probe::bt;

// A section of the watchdog's cycle, and how another thread holds its lock.
struct Section {
    const char* name;
    void (*lock)();
    void (*unlock)();
};
const Section kSections[] = {
    {"drawing", LockCursor, UnlockCursor},
    {"discovery", LockDiscovery, UnlockDiscovery},
};

struct Holder {
    const Section* section;
    DWORD holdMs;
};

DWORD WINAPI HoldLock(LPVOID p) {
    auto* h = static_cast<Holder*>(p);
    h->section->lock();
    Sleep(h->holdMs);
    h->section->unlock();
    return 0;
}

DWORD WINAPI TakeAndLeave(LPVOID p) {
    auto* s = static_cast<const Section*>(p);
    s->lock();
    s->unlock();
    DebugLog(TEXT("after teardown"));
    return 0;
}

class WatchdogTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        logEnabled = 1;
        firstAvailPhys = 0;
        watchdogExit = 0;
        bt::SetRadioMode(1);
        bt::PairMouse();
        MouseFound = 0;
        SelectedMouse = nullptr;
        PointerState = PointerStateRecord{};
        PointerState.screenWidth = 240;
        PointerState.screenHeight = 320;
        SetServiceRunning(&PointerState, TRUE);
        watchdog_ = CreateThread(NULL, 0, CursorThread, NULL, 0, NULL);
        ASSERT_TRUE(watchdog_);
        ce::probe::RunFor(100);  // the watchdog sleeps in its first period
    }
    void TearDown() override {
        if (watchdog_) CloseHandle(watchdog_);
        SetServiceRunning(&PointerState, FALSE);
        watchdogExit = 0;
        logEnabled = 0;
        DeviceTest::TearDown();
    }
    DWORD ExitCode() {
        DWORD code = 0;
        GetExitCodeThread(watchdog_, &code);
        return code;
    }
    // A lock that a dead watchdog kept would block this thread for good.
    bool LockIsFree(const Section& s) {
        HANDLE t = CreateThread(NULL, 0, TakeAndLeave, const_cast<Section*>(&s), 0, NULL);
        bool ended = WaitForSingleObject(t, 1000) == WAIT_OBJECT_0;
        CloseHandle(t);
        return ended;
    }
    std::string Log() { return ReadDeviceFile(u"\\tarnbit.txt").value_or(""); }
    bool Logged(const char* text) { return Log().find(text) != std::string::npos; }
    HANDLE watchdog_ = NULL;
};

TEST_F(WatchdogTest, ItChecksEveryTwoSecondsWhileServiceRuns) {
    bt::UnpairMouse();
    ce::probe::RunFor(1850);  // just before the end of the first period
    EXPECT_FALSE(Logged("CursorThread::no BT mouse"));
    EXPECT_TRUE(IsServiceRunning(&PointerState));
    ce::probe::RunFor(100);
    std::string log = Log();
    size_t lost = log.find("CursorThread::no BT mouse");
    ASSERT_NE(lost, std::string::npos);
    EXPECT_LT(lost, log.find("Stop::cursor off"));
    EXPECT_FALSE(IsServiceRunning(&PointerState));
    EndCursorThread(watchdog_);
}

TEST_F(WatchdogTest, WhileServiceIsOffItOnlyWakes) {
    SetServiceRunning(&PointerState, FALSE);
    bt::UnpairMouse();
    bt::SetRadioMode(0);
    ce::probe::RunFor(10000);
    std::string log = Log();
    EXPECT_EQ(log.find("CursorThread::BT is off"), std::string::npos) << log;
    EXPECT_EQ(log.find("CursorThread::no BT mouse"), std::string::npos) << log;
    EXPECT_EQ(log.find("Stop::"), std::string::npos) << log;
    EndCursorThread(watchdog_);
}

TEST_F(WatchdogTest, AFailedModeQueryCountsAsBluetoothOff) {
    bt::FailModeQuery();
    ce::probe::RunFor(2000);
    EXPECT_TRUE(Logged("CursorThread::BT is off"));
    EXPECT_FALSE(Logged("CursorThread::no BT mouse")) << "the mouse is still paired";
    EXPECT_FALSE(IsServiceRunning(&PointerState));
    EndCursorThread(watchdog_);
}

TEST_F(WatchdogTest, AnExitAskedBeforeItStartsEndsItWithoutSleeping) {
    EndCursorThread(watchdog_);
    CloseHandle(watchdog_);
    watchdog_ = NULL;
    watchdogExit = 1;
    PutDeviceFile(u"\\tarnbit.txt", "");
    uint64_t t0 = ce::probe::Now();
    watchdog_ = CreateThread(NULL, 0, CursorThread, NULL, 0, NULL);
    ASSERT_EQ(WaitForSingleObject(watchdog_, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(ce::probe::Now() - t0, 0u) << "no period slept";
    EXPECT_EQ(ExitCode(), 1u);
    EXPECT_TRUE(Logged("CursorThread thread running."));
}

TEST_F(WatchdogTest, TeardownWakesTheSleepingWatchdogWhichEndsByItself) {
    uint64_t t0 = ce::probe::Now();
    EndCursorThread(watchdog_);
    EXPECT_LT(ce::probe::Now() - t0, 100u) << "woken, not left to finish its two seconds";
    EXPECT_EQ(ExitCode(), 1u) << "it returned; it was not terminated";
    EXPECT_EQ(watchdogExit, 1);
}

TEST_F(WatchdogTest, TeardownDuringEachLockedSectionLetsTheWatchdogFinishIt) {
    EndCursorThread(watchdog_);
    for (const Section& s : kSections) {
        SCOPED_TRACE(s.name);
        watchdogExit = 0;
        CloseHandle(watchdog_);
        watchdog_ = CreateThread(NULL, 0, CursorThread, NULL, 0, NULL);
        ce::probe::RunFor(1900);
        // Another thread holds the section when the watchdog's cycle reaches it, and lets it
        // go while the teardown waits.
        Holder holder{&s, 1000};
        HANDLE h = CreateThread(NULL, 0, HoldLock, &holder, 0, NULL);
        ce::probe::RunFor(200);  // the cycle has begun and waits for the section
        uint64_t t0 = ce::probe::Now();
        EndCursorThread(watchdog_);
        uint64_t waited = ce::probe::Now() - t0;
        EXPECT_LT(waited, 3000u);
        EXPECT_EQ(ExitCode(), 1u) << "the watchdog finished its section and returned";
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
        for (const Section& other : kSections) EXPECT_TRUE(LockIsFree(other)) << other.name << " lock kept";
    }
}

TEST_F(WatchdogTest, AWatchdogThatDoesNotEndInThreeSecondsIsTerminated) {
    ce::probe::RunFor(1850);
    Holder holder{&kSections[0], 10000};  // the drawing lock stays taken past the bound
    HANDLE h = CreateThread(NULL, 0, HoldLock, &holder, 0, NULL);
    ce::probe::RunFor(100);
    uint64_t t0 = ce::probe::Now();
    EndCursorThread(watchdog_);
    EXPECT_EQ(ce::probe::Now() - t0, 3000u);
    EXPECT_EQ(WaitForSingleObject(watchdog_, 100), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCode(), 0u) << "terminated";
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    EXPECT_TRUE(LockIsFree(kSections[0])) << "it was stopped waiting for the lock, not inside it";
}

}  // namespace
