// Pointer service end to end: the tray program started on a device with a Bluetooth radio,
// a paired mouse and the HID driver, observed through its log, the trace and its windows.
#include <windows.h>

#include <regex>

#include "platform/probe/bluetooth_probe.h"
#include "platform/probe/message_box_probe.h"
#include "tests/support/device_fixture.h"

namespace {

using ce::testing::DeviceTest;
namespace bt = ce::probe::bt;

// Runs the whole tray program on a simulated device and judges the pointer service from outside,
// by its log file, the traced message boxes and launches, and the pointer events. The fixture
// installs the program with auto-start on; each test then sets radio, pairing and driver, starts
// the program and lets simulated time pass. Start-up is covered first, with one test for each
// missing condition, then mouse reports, and last the watchdog that stops the service. Conditions
// and box answers have to be in place before the program starts, because the service comes up with
// it.
const std::u16string kTray = u"\\Program Files\\Wanderpad\\TarnbitTray.exe";

class LinkTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        InstallModule("TarnbitTray.exe", kTray);
        ASSERT_TRUE(PutDeviceFile(u"\\wanderpad.dgb", ""));
        // Auto-start: service starts while the program starts.
        Registry("[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad\\ShowTray]\n\"NumVal\"=dword:00000001\n");
    }
    void Registry(const std::string& body) {
        ASSERT_TRUE(ImportReg("REGEDIT4\n\n" + body, "test.reg"));
    }
    // Sets up the three things a successful start needs: radio on, mouse paired, driver installed.
    // The failure tests make these calls themselves and leave one out or turn it round.
    void ReadyMouse() {
        bt::SetRadioMode(1);
        bt::PairMouse();
        bt::InstallHidDriver();
    }
    // Starting the program is not enough; RunFor lets simulated time pass so that it gets to do
    // its work before the test looks.
    uint32_t StartTray(uint64_t runMs = 200) {
        uint32_t pid = ce::probe::StartProgram(kTray);
        EXPECT_NE(pid, 0u);
        ce::probe::RunFor(runMs);
        return pid;
    }
    // A log that does not exist yet reads as empty text, so searches and counts on it simply find
    // nothing.
    std::string Log() { return ReadDeviceFile(u"\\tarnbit.txt").value_or(""); }
    size_t Count(const std::string& text) {
        std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    std::vector<ce::TraceEvent> Boxes() { return device().TraceLog().EventsNamed("messagebox"); }
    std::vector<ce::TraceEvent> Launches() { return device().TraceLog().EventsNamed("launch"); }
};

TEST_F(LinkTest, BluetoothAlreadyOnStartsServiceWithoutSwitching) {
    ReadyMouse();
    StartTray();
    std::string log = Log();
    EXPECT_EQ(Count("retry: "), 0u);
    EXPECT_NE(log.find("Start::cursor on"), std::string::npos) << log;
    std::regex found(
        "Start::dev found \\[[0-9a-f]{12}\\] name\\[[^\\]]*\\] portname\\[[^\\]]*\\]\r\n"
        "active=1 auth=[01] encr=[01] trusted=1");
    EXPECT_TRUE(std::regex_search(log, found)) << log;
    EXPECT_TRUE(Boxes().empty());
    // Both fields have to match, so a mode change that did not come through the api is not taken
    // for an attempt by the program.
    for (auto& e : device().TraceLog().EventsNamed("bluetooth"))
        EXPECT_FALSE(e.Text("op") == "set_mode" && e.Text("by") == "api") << "no switch-on attempt";
}

TEST_F(LinkTest, BluetoothOffIsSwitchedOnByTheFirstAttempt) {
    bt::SetRadioMode(0);
    bt::PairMouse();
    bt::InstallHidDriver();
    uint64_t t0 = ce::probe::Now();
    StartTray();
    // The countdown starts at 25, and the single retry line shows that the first attempt was
    // enough.
    EXPECT_EQ(Count("retry: 25"), 1u);
    EXPECT_EQ(Count("retry: "), 1u);
    EXPECT_EQ(bt::RadioMode(), 1u);
    // StartTray runs for 200 ms, less than the one-second pause between attempts, so this line
    // could not be in the log yet if a pause had followed.
    EXPECT_NE(Log().find("Start::cursor on"), std::string::npos);
    EXPECT_LT(ce::probe::Now() - t0, 1000u) << "no pause after a successful attempt";
}

struct OffCase {
    int answer;
    size_t launches;
};

TEST_F(LinkTest, BluetoothThatNeverComesOnGivesUpAfterTwentyFiveSeconds) {
    for (OffCase c : {OffCase{IDOK, 1}, OffCase{IDCANCEL, 0}}) {
        SCOPED_TRACE(c.answer == IDOK ? "OK" : "Cancel");
        // Each pass needs its own device, because the checks below expect exactly one of each
        // retry line and take the first box found. The fixture's set-up is therefore repeated
        // after the reboot.
        Reboot({});
        InstallModule("TarnbitTray.exe", kTray);
        ASSERT_TRUE(PutDeviceFile(u"\\wanderpad.dgb", ""));
        Registry("[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad\\ShowTray]\n\"NumVal\"=dword:00000001\n");
        bt::SetRadioMode(0);
        // Far more failures than the 25 attempts, so that no attempt can succeed.
        bt::FailSwitchOn(1000);
        ce::probe::AnswerNextMessageBox(c.answer);
        uint64_t t0 = ce::probe::Now();
        ce::probe::StartProgram(kTray);
        // The limit lies well above the expected 25 seconds, so a late box fails the exact time
        // check below and not this wait.
        ASSERT_TRUE(ce::probe::RunUntil([&] { return !Boxes().empty(); }, 60000));
        auto box = Boxes().front();
        EXPECT_EQ(box.t - t0, 25000u) << "25 pauses of one second";
        EXPECT_EQ(box.Text("caption"), "Bluetooth off");
        EXPECT_EQ(box.Text("text"),
                  "Failed to turn Bluetooth on. Please Start Bluetooth before using Wanderpad");
        EXPECT_EQ(box.Number("style"), 0x40041);
        // The line ending is part of the search text; without it "retry: 2" would also match
        // "retry: 25".
        for (int n = 25; n >= 1; --n) EXPECT_EQ(Count("retry: " + std::to_string(n) + "\r\n"), 1u) << n;
        // The launch follows the answer to the box, so the program gets a little more time before
        // the launches are counted.
        ce::probe::RunFor(100);
        auto launches = Launches();
        ASSERT_EQ(launches.size(), c.launches);
        if (c.launches) {
            EXPECT_EQ(launches[0].Text("file"), "\\windows\\ctlpnl.exe");
            EXPECT_EQ(launches[0].Text("params"), "cplmain.cpl,23");
        }
        EXPECT_EQ(Log().find("Start::cursor on"), std::string::npos);
    }
}

TEST_F(LinkTest, NoPairedMouseOffersTheDeviceList) {
    bt::SetRadioMode(1);
    bt::InstallHidDriver();
    ce::probe::AnswerNextMessageBox(IDOK);
    StartTray();
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text("caption"), "Mouse not found");
    EXPECT_EQ(boxes[0].Text("text"),
              "Bluetooth Mouse is not configured. Please use Bluetooth control panel to pair to Mouse\n"
              "(use Input Device profile)");
    EXPECT_NE(Log().find("Start::error::no BT mouse"), std::string::npos);
    ce::probe::RunFor(100);
    auto launches = Launches();
    ASSERT_EQ(launches.size(), 1u);
    // The extra ",1" sets this launch apart from the one offered when Bluetooth stays off.
    EXPECT_EQ(launches[0].Text("params"), "cplmain.cpl,23,1");
}

TEST_F(LinkTest, NoDriverMeansUnableToConnectAndTheDeviceIsNeverOpened) {
    bt::SetRadioMode(1);
    bt::PairMouse();
    ce::probe::AnswerNextMessageBox(IDOK);
    StartTray();
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text("caption"), "Unable to connect");
    EXPECT_EQ(boxes[0].Number("style"), 0x40040);
    EXPECT_NE(Log().find("Start::error::connect to "), std::string::npos);
    // Other driver events may be present; only an open would show that the start went on after the
    // failed load.
    for (auto& e : device().TraceLog().EventsNamed("driver")) EXPECT_NE(e.Text("op"), "open");
}

TEST_F(LinkTest, ReportsFromTheMouseMoveThePointer) {
    ReadyMouse();
    StartTray();
    bt::Move({}, 10, 0);
    ce::probe::RunFor(50);
    auto moves = device().TraceLog().EventsNamed("mouse_event");
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().Number("flags"), 0x8001);
    // The 10 units moved become 5 pixels at 0.5X, scaled from the 240-pixel width to a range of
    // 65535: 327675 / 240 gives 1365 in whole numbers.
    EXPECT_EQ(moves.back().Number("dx"), 5 * 65535 / 240) << "0.5X by default";
}

TEST_F(LinkTest, TheWatchdogStopsServiceWhenTheMouseIsUnpaired) {
    ReadyMouse();
    StartTray();
    bt::UnpairMouse();
    uint64_t t0 = ce::probe::Now();
    ASSERT_TRUE(
        ce::probe::RunUntil([&] { return Log().find("Stop::cursor off") != std::string::npos; }, 2500));
    // The loss is noticed within one watchdog cycle of two seconds, with 10 ms to spare.
    EXPECT_LE(ce::probe::Now() - t0, 2010u);
    std::string log = Log();
    size_t lost = log.find("CursorThread::no BT mouse");
    ASSERT_NE(lost, std::string::npos);
    EXPECT_LT(lost, log.find("Stop::cursor off"));
    // Reports are no longer translated.
    size_t before = device().TraceLog().EventsNamed("mouse_event").size();
    // The mouse is connected again so that there is something to send a report; the unchanged
    // event count then shows that the stopped service ignores it.
    bt::ConnectMouse();
    bt::Move({}, 10, 0);
    ce::probe::RunFor(50);
    EXPECT_EQ(device().TraceLog().EventsNamed("mouse_event").size(), before);
}

TEST_F(LinkTest, BluetoothSwitchedOffAndTheMouseGoneStopsTwiceInOneCycle) {
    ReadyMouse();
    StartTray();
    bt::SetRadioMode(0);
    bt::UnpairMouse();
    // Long enough for one two-second cycle but not for a second, so the counts below belong to a
    // single pass.
    ce::probe::RunFor(2100);
    EXPECT_EQ(Count("CursorThread::BT is off"), 1u);
    EXPECT_EQ(Count("CursorThread::no BT mouse"), 1u);
    // Each of the two findings stops the service by itself; the first does not cut the cycle
    // short, so the stop is logged twice.
    EXPECT_EQ(Count("Stop::cursor off"), 2u);
}

}  // namespace
