// The tray program end to end on the device: start-up, the single instance, the log, the
// pump and the exit steps, observed through windows, the trace and the object store.
#include <windows.h>

#include <regex>

#include "platform/probe/bluetooth_probe.h"
#include "tests/support/device_fixture.h"
#include "tests/support/screen_size.h"

namespace {

using ce::testing::DeviceTest;

const std::u16string kTray = u"\\Program Files\\Wanderpad\\TarnbitTray.exe";

// Runs the installed program as a process of its own and watches it from outside, through its
// window, its log and the trace. SetUp does not start it, so a test can put registry values and
// the log flag in place before StartTray.
class TrayTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        InstallModule("TarnbitTray.exe", kTray);
    }
    void Registry(const std::string& body) {
        ASSERT_TRUE(ImportReg("REGEDIT4\n\n" + body, "test.reg"));
    }
    void EnableLog() { ASSERT_TRUE(PutDeviceFile(u"\\wanderpad.dgb", "")); }
    std::string Log() { return ReadDeviceFile(u"\\tarnbit.txt").value_or(""); }
    // Gives the program 100 ms of device time, after which the tests expect its window and first
    // log entries. The check on pid is an EXPECT because a function that returns a value cannot
    // use ASSERT.
    uint32_t StartTray() {
        uint32_t pid = ce::probe::StartProgram(kTray);
        EXPECT_NE(pid, 0u);
        ce::probe::RunFor(100);
        return pid;
    }
    HWND MainWindow() { return FindWindowW(TEXT("HALVERN.Wanderpad"), TEXT("Wanderpad")); }
    size_t CountEvents(const std::string& name) { return device().TraceLog().EventsNamed(name).size(); }
};

TEST_F(TrayTest, WithoutTheFlagFileNoLogIsWritten) {
    StartTray();
    EXPECT_TRUE(MainWindow());
    EXPECT_FALSE(DeviceFileExists(u"\\tarnbit.txt"));
}

TEST_F(TrayTest, TheLogStartsWithTheDeviceAndAZeroUsedFigure) {
    EnableLog();
    ce::probe::SetOemName(u"HALVERN HX-1");
    StartTray();
    std::string log = Log();
    // Anchored at the start of the text, so this must be the very first entry; used is 0.000MB
    // there because that entry sets the baseline.
    std::regex first(
        "^\r\n\\[ 9: 0: 0\\] \\[mem: free=[0-9]+\\.[0-9]{3}MB, used=0\\.000MB\\] >>>\r\n"
        "Init tray app\\.\r\n-{26}\r\nDevice: \\[HALVERN HX-1\\]\r\n");
    EXPECT_TRUE(std::regex_search(log, first)) << log;
    EXPECT_NE(log.find("main thread: "), std::string::npos);
    EXPECT_NE(log.find("Screen size: 240x320 - DRAX(2)=2,DRAY(2)=2"), std::string::npos) << log;
    EXPECT_NE(log.find("CT-1 thread: "), std::string::npos);
    EXPECT_NE(log.find("CursorThread thread running."), std::string::npos);
}

TEST_F(TrayTest, ASecondStartLeavesOneInstanceShownAndInFront) {
    uint32_t first = StartTray();
    HWND window = MainWindow();
    ASSERT_TRUE(window);
    EXPECT_FALSE(IsWindowVisible(window)) << "the main window starts hidden";

    uint32_t second = ce::probe::StartProgram(kTray);
    EXPECT_EQ(ce::probe::WaitForExit(second, 1000), 0);
    EXPECT_TRUE(ce::probe::IsRunning(first));
    EXPECT_EQ(MainWindow(), window);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetForegroundWindow(), window);
}

TEST_F(TrayTest, ReportsAreTranslatedOnlyWhileServiceRuns) {
    StartTray();
    HWND window = MainWindow();
    UINT report = RegisterWindowMessageW(TEXT("Wanderpad.Halvern.Data"));
    // The third byte holds dx = 5, a motion that would give a mouse event if service were on.
    // Nothing in the registry asks for auto-start here.
    PostMessageW(window, report, 0x00050000, 0);
    ce::probe::RunFor(50);
    EXPECT_EQ(CountEvents("mouse_event"), 0u) << "service is off: the report moves nothing";
}

TEST_F(TrayTest, AutoStartTranslatesEveryReportInOrderDuringATapAndHold) {
    // Left button bound to "Tap and Hold"; the auto-start switch lives under "ShowTray".
    Registry(
        "[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad\\1]\n\"NumVal\"=dword:00000008\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad\\ShowTray]\n\"NumVal\"=dword:00000001\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad\\Speed]\n\"NumVal\"=dword:00000003\n");
    // The radio, the pairing and the driver are set up before the start, so that they are there
    // when auto-start turns service on.
    ce::probe::bt::SetRadioMode(1);
    ce::probe::bt::PairMouse();
    ce::probe::bt::InstallHidDriver();
    StartTray();
    HWND window = MainWindow();
    UINT report = RegisterWindowMessageW(TEXT("Wanderpad.Halvern.Data"));
    uint64_t t0 = ce::probe::Now();
    PostMessageW(window, report, 0, MOUSEEVENTF_LEFTDOWN);
    // 125 reports a second arrive while the tap-and-hold holds the main thread.
    for (int i = 1; i <= 125; ++i) {
        ce::probe::RunFor(8);
        PostMessageW(window, report, 0x00010000, 0);  // one pixel to the right
    }
    ce::probe::RunFor(200);
    auto moves = device().TraceLog().EventsNamed("mouse_event");
    // Two events from the tap and hold plus 125 moves; the reports, 8 ms apart, spanned the 1000
    // ms hold and queued behind it.
    ASSERT_EQ(moves.size(), 127u);
    EXPECT_EQ(moves[0].Number("flags"), 0x8002);
    EXPECT_EQ(moves[0].t, t0);
    EXPECT_EQ(moves[1].Number("flags"), 0x8004);
    EXPECT_EQ(moves[1].t, t0 + 1000);
    for (size_t i = 2; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].Number("flags"), 0x8001);
        // The pointer starts at x = 0 and gains one pixel a report: the first move gives 65535 /
        // 240 = 273, the last 125 * 65535 / 240 = 34132. A lost report would leave the later
        // values short.
        EXPECT_EQ(moves[i].Number("dx"), (int64_t)(i - 1) * 65535 / 240) << "report " << i - 1 << " in order";
    }
}

TEST_F(TrayTest, ClosingTheWindowRunsTheTeardownAndTheExitSteps) {
    EnableLog();
    uint32_t pid = StartTray();
    HWND window = MainWindow();
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(ce::probe::WaitForExit(pid, 1000), 0);
    std::string log = Log();
    size_t terminate = log.find("terminate app!");
    size_t quit = log.find("sending wm_quit");
    size_t release = log.find("MyInterface::Release::Destroy: ");
    // npos is the largest size_t, so without these checks a missing last message would still pass
    // the order comparisons below.
    ASSERT_NE(terminate, std::string::npos) << log;
    ASSERT_NE(quit, std::string::npos);
    ASSERT_NE(release, std::string::npos);
    EXPECT_LT(terminate, quit);
    EXPECT_LT(quit, release);
    EXPECT_FALSE(IsWindow(window));
}

class TrayScreenTest : public DeviceTest,
                       public ::testing::WithParamInterface<std::tuple<int, int, const char*>> {
protected:
    // The screen size has to be known when the device is built, so it comes from the test
    // parameter through Config(). This fixture does not derive from TrayTest, so the test installs
    // the program itself.
    ce::DeviceConfig Config() override {
        return ce::testing::WithScreen(std::get<0>(GetParam()), std::get<1>(GetParam()));
    }
};

TEST_P(TrayScreenTest, ScaleFactorsFollowTheScreen) {
    InstallModule("TarnbitTray.exe", kTray);
    ASSERT_TRUE(PutDeviceFile(u"\\wanderpad.dgb", ""));
    ce::probe::StartProgram(kTray);
    ce::probe::RunFor(100);
    std::string log = ReadDeviceFile(u"\\tarnbit.txt").value_or("");
    EXPECT_NE(log.find(std::get<2>(GetParam())), std::string::npos) << log;
}

// Each row gives width, height and the log text wanted. The factor does not depend on orientation:
// 480x640 and 640x480 both turn 2 into 4, and 240x320 and 320x240 both leave it at 2.
INSTANTIATE_TEST_SUITE_P(
    Screens, TrayScreenTest,
    ::testing::Values(std::make_tuple(240, 320, "Screen size: 240x320 - DRAX(2)=2,DRAY(2)=2"),
                      std::make_tuple(480, 640, "Screen size: 480x640 - DRAX(2)=4,DRAY(2)=4"),
                      std::make_tuple(640, 480, "Screen size: 640x480 - DRAX(2)=4,DRAY(2)=4"),
                      std::make_tuple(320, 240, "Screen size: 320x240 - DRAX(2)=2,DRAY(2)=2")));

}  // namespace
