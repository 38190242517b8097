// The link to the Bluetooth HID driver, observed through the device's driver trace.
#include "link/hid_driver.h"

#include <windows.h>

#include "platform/probe/bluetooth_probe.h"
#include "platform/probe/probe.h"
#include "tests/support/device_fixture.h"

namespace {

using ce::testing::DeviceTest;
namespace bt = ce::probe::bt;

// Loads the HID driver through LoadHidDriver, hands it a window through SetReportWindow and checks
// both against the driver events in the device's trace. A load puts the driver's handle into the
// fixture's mouse record, or 0 if it fails, and the window can be sent only once a driver is
// loaded. Tests install the simulated driver first, since a device starts without one.
class HidDriverTest : public DeviceTest {
protected:
    std::vector<std::string> DriverOps() {
        std::vector<std::string> ops;
        for (auto& e : device().TraceLog().EventsNamed("driver")) ops.push_back(e.Text("op"));
        return ops;
    }
    PairedDevice mouse{};
};

TEST_F(HidDriverTest, WithoutAnInstalledDriverNothingLoadsAndNothingOpens) {
    // A stale handle is planted so that the 0 expected below proves the failed load cleared it.
    mouse.handle = 0x1234;
    EXPECT_EQ(LoadHidDriver(&mouse), -1);
    EXPECT_EQ(mouse.handle, 0u);
    EXPECT_FALSE(SetReportWindow(HWND(0x2000u)));
    EXPECT_EQ(bt::ReportWindow(), 0u);
}

TEST_F(HidDriverTest, TheReportWindowReachesTheDriverAsTheControlCodesInput) {
    bt::InstallHidDriver();
    ASSERT_EQ(LoadHidDriver(&mouse), 1);
    EXPECT_NE(mouse.handle, 0u);
    ASSERT_TRUE(SetReportWindow(HWND(0x2468u)));
    EXPECT_EQ(bt::ReportWindow(), 0x2468u);
    auto events = device().TraceLog().EventsNamed("driver");
    // Without this flag the test would pass if no ioctl event had been traced at all.
    bool sawIoctl = false;
    for (auto& e : events) {
        if (e.Text("op") != "ioctl") continue;
        sawIoctl = true;
        EXPECT_EQ(e.Number("code"), 15);
        EXPECT_EQ(e.Number("in"), 0x2468);
        EXPECT_EQ(e.Number("size"), 4);
    }
    EXPECT_TRUE(sawIoctl);
}

TEST_F(HidDriverTest, ASecondStartLoadsAgainAndSendsTheWindowAgain) {
    bt::InstallHidDriver();
    ASSERT_EQ(LoadHidDriver(&mouse), 1);
    DWORD first = mouse.handle;
    ASSERT_TRUE(SetReportWindow(HWND(0x2000u)));
    ASSERT_EQ(LoadHidDriver(&mouse), 1);
    // The second call loads anew and does not hand back the existing handle.
    EXPECT_NE(mouse.handle, first);
    ASSERT_TRUE(SetReportWindow(HWND(0x3000u)));
    EXPECT_EQ(bt::ReportWindow(), 0x3000u);
    size_t ioctls = 0;
    for (auto& op : DriverOps()) ioctls += op == "ioctl";
    EXPECT_EQ(ioctls, 2u);
}

TEST_F(HidDriverTest, AFailedLoadLeavesTheHandleEmpty) {
    bt::InstallHidDriver();
    // Only one load fails, so the second attempt below succeeds and shows that a failure leaves
    // nothing behind to block it.
    bt::FailDriverLoad(1);
    EXPECT_EQ(LoadHidDriver(&mouse), -1);
    EXPECT_EQ(mouse.handle, 0u);
    EXPECT_EQ(LoadHidDriver(&mouse), 1);
}

// The driver is given the parameter text to keep, opened as an existing device with no
// access asked for, and not left open.
TEST_F(HidDriverTest, TheDriverGetsItsParameterAndTheDeviceIsOpenedPlainlyAndClosed) {
    bt::InstallHidDriver();
    ASSERT_EQ(LoadHidDriver(&mouse), 1);
    EXPECT_EQ(bt::DriverClassKey(), u"Software\\Microsoft\\Bluetooth\\Hid\\Hid_Class");
    DWORD self = GetCurrentProcessId();
    // Counted before the call, so that a device handle left open would show up as a difference
    // afterwards.
    size_t open = ce::probe::HandleCount(self, "device");
    ASSERT_TRUE(SetReportWindow(HWND(0x2000u)));
    EXPECT_EQ(ce::probe::HandleCount(self, "device"), open) << "the device handle is closed again";
    size_t opens = 0;
    for (auto& e : device().TraceLog().EventsNamed("driver")) {
        if (e.Text("op") != "open") continue;
        ++opens;
        EXPECT_EQ(e.Text("name"), "BHI0:");
        EXPECT_EQ(e.Number("access"), 0);
        EXPECT_EQ(e.Number("disposition"), OPEN_EXISTING);
    }
    EXPECT_EQ(opens, 1u);
}

}  // namespace
