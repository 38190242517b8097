// Start from the page and a Stop from the watchdog that overlap: whichever lands last, the
// Start and Stop buttons end up showing what `running` says. The page runs on the test's
// thread; a helper thread holds the lock Start waits for while another calls Stop.
#include <windows.h>

#include "link/cursor.h"
#include "link/discovery.h"
#include "tests/ui/page_unit_fixture.h"

namespace {

// Where Start is held while the watchdog's Stop runs.
enum class HeldAt {
    Discovery,  // before it sets `running`: the Stop lands first, the Start wins
    Drawing,    // after it set `running`, before the buttons: the Stop wins
};

struct Race {
    HeldAt at;
    HANDLE held;  // set once the lock is taken
    HANDLE stop;  // set when the watchdog's Stop may run
};

DWORD WINAPI HoldLock(LPVOID parameter) {
    Race* race = static_cast<Race*>(parameter);
    if (race->at == HeldAt::Discovery)
        LockDiscovery();
    else
        LockCursor();
    SetEvent(race->held);
    if (race->at == HeldAt::Drawing) {
        // Start has set `running` and waits for the drawing lock.
        while (!IsServiceRunning(&PointerState)) Sleep(1);
    } else {
        Sleep(50);  // the device idles only once Start waits for the discovery lock
    }
    SetEvent(race->stop);
    Sleep(50);  // the Stop runs until it waits for the main thread to set the buttons
    if (race->at == HeldAt::Discovery)
        UnlockDiscovery();
    else
        UnlockCursor();
    return 0;
}

DWORD WINAPI WatchdogStop(LPVOID parameter) {
    Race* race = static_cast<Race*>(parameter);
    WaitForSingleObject(race->stop, INFINITE);
    Stop(&PointerState);
    return 0;
}

class ServiceRaceTest : public ui_test::PageUnitTest, public ::testing::WithParamInterface<HeldAt> {
protected:
    // The buttons agree with `running`: exactly one of them is enabled, the one that changes it.
    static void ExpectButtonsShowService() {
        BOOL on = IsServiceRunning(&PointerState);
        EXPECT_EQ(IsWindowEnabled(startButton) != FALSE, !on) << "running=" << on;
        EXPECT_EQ(IsWindowEnabled(stopButton) != FALSE, on != FALSE) << "running=" << on;
    }
};

TEST_P(ServiceRaceTest, AWatchdogStopDuringAStartLeavesTheButtonsMatchingTheService) {
    Race race{GetParam(), CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE holder = CreateThread(nullptr, 0, HoldLock, &race, 0, nullptr);
    HANDLE watchdog = CreateThread(nullptr, 0, WatchdogStop, &race, 0, nullptr);
    ASSERT_TRUE(holder && watchdog);
    ASSERT_EQ(WaitForSingleObject(race.held, 1000), WAIT_OBJECT_0);

    EXPECT_EQ(Start(&PointerState), 1);
    // The watchdog's button changes reach this thread once it handles its messages again.
    for (int i = 0; i < 50 && WaitForSingleObject(watchdog, 0) != WAIT_OBJECT_0; ++i) {
        ce::testing::PumpMessages();
        ce::probe::RunFor(10);
    }
    ASSERT_EQ(WaitForSingleObject(watchdog, 0), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(holder, 1000), WAIT_OBJECT_0);
    PumpUntilIdle();

    EXPECT_EQ(IsServiceRunning(&PointerState) != FALSE, GetParam() == HeldAt::Discovery)
        << "the later of the two decides";
    ExpectButtonsShowService();
    for (HANDLE h : {holder, watchdog, race.held, race.stop}) CloseHandle(h);
}

INSTANTIATE_TEST_SUITE_P(Overlaps, ServiceRaceTest, ::testing::Values(HeldAt::Discovery, HeldAt::Drawing),
                         [](const auto& info) {
                             return info.param == HeldAt::Discovery ? std::string("StopBeforeRunning")
                                                                    : std::string("StopAfterRunning");
                         });

}  // namespace
