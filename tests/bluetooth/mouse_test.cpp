// The mouse: its wire format, its schedule on the device clock, delivery through the HID
// driver to the report window, and the reports it drops while its link is down.
#include "platform/bluetooth/mouse_report.h"
#include "tests/bluetooth/bluetooth_fixture.h"

#include <bthutil.h>

namespace bt_test {
namespace {

namespace bt = ce::probe::bt;
using bt::At;
using ce::MouseButton;

// --- Wire format ---------------------------------------------------------------------------

struct EncodeCase {
    // Expected packing of wParam: wheel in the lowest byte, dx in bits 16 to 23, dy in bits 24 to
    // 31, with bits 8 to 15 zero in these cases. For 127, -127 and 5 the bytes are 0x7F, 0x81 and
    // 0x05, which gives 0x817F0005.
    int dx, dy, wheel;
    // The buttons take no part in wParam; they must come out as lParam unchanged.
    uint32_t buttons;
    uint32_t wParam;
};

TEST(MouseReportTest, CountsLandInTheirBytesAsSignedValues) {
    const EncodeCase cases[] = {
        {0, 0, 0, 0, 0x00000000},  {1, 0, 0, 0, 0x00010000},         {-1, 0, 0, 0, 0x00FF0000},
        {0, 1, 0, 0, 0x01000000},  {0, -1, 0, 0, 0xFF000000},        {0, 0, 1, 0, 0x00000001},
        {0, 0, -1, 0, 0x000000FF}, {127, -127, 5, 0x02, 0x817F0005},
    };
    for (const auto& c : cases) {
        const auto r = ce::EncodeReport(c.dx, c.dy, c.wheel, c.buttons);
        EXPECT_EQ(r.wParam, c.wParam) << c.dx << "," << c.dy << "," << c.wheel;
        EXPECT_EQ(r.lParam, c.buttons);
        // Reading back has to extend the sign: the byte 0xFF in 0x00FF0000 must give -1 and not
        // 255.
        EXPECT_EQ(ce::ReportDx(r.wParam), c.dx);
        EXPECT_EQ(ce::ReportDy(r.wParam), c.dy);
        EXPECT_EQ(ce::ReportWheel(r.wParam), c.wheel);
    }
    // The range is the same on both sides, -127 to 127. A signed byte could hold -128, yet it is
    // refused just like 128.
    EXPECT_THROW(ce::EncodeReport(128, 0, 0, 0), std::invalid_argument);
    EXPECT_THROW(ce::EncodeReport(0, -128, 0, 0), std::invalid_argument);
}

// A button has one bit for going down and the next for coming up, so lParam tells of a change and
// not of a button being held. The right button, for instance, sends 0x08 and later 0x10.
TEST(MouseReportTest, ButtonChangesAreMouseEventFlags) {
    EXPECT_EQ(ce::ButtonFlag(MouseButton::Left, true), 0x02u);
    EXPECT_EQ(ce::ButtonFlag(MouseButton::Left, false), 0x04u);
    EXPECT_EQ(ce::ButtonFlag(MouseButton::Right, true), 0x08u);
    EXPECT_EQ(ce::ButtonFlag(MouseButton::Right, false), 0x10u);
    EXPECT_EQ(ce::ButtonFlag(MouseButton::Middle, true), 0x20u);
    EXPECT_EQ(ce::ButtonFlag(MouseButton::Middle, false), 0x40u);
}

TEST(MouseReportTest, LargeMotionsSplitIntoStepsOfAtMost127) {
    // 300 becomes 127 + 127 + 46. The whole -10 fits into the first step, so the later steps carry
    // 0 for dy: an axis is used up as early as possible, not spread over the steps.
    auto steps = ce::SplitMotion(300, -10);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], ce::EncodeReport(127, -10, 0, 0));
    EXPECT_EQ(steps[1], ce::EncodeReport(127, 0, 0, 0));
    EXPECT_EQ(steps[2], ce::EncodeReport(46, 0, 0, 0));
    // 254 is exactly 2 * 127, so no empty third step may follow.
    EXPECT_EQ(ce::SplitMotion(-254, 254).size(), 2u);
    EXPECT_EQ(ce::SplitMotion(0, 0).size(), 1u);  // still one (empty) report
    // The wheel splits by the same limit: -200 becomes -127 and -73.
    EXPECT_EQ(ce::SplitMotion(0, 0, -200),
              (std::vector{ce::EncodeReport(0, 0, -127, 0), ce::EncodeReport(0, 0, -73, 0)}));
}

// --- Delivery ------------------------------------------------------------------------------

class MouseTest : public BluetoothTest {
protected:
    // The order matters: the trace is cleared after the link is up, so the setup's own events do
    // not count in the tests, and start_ is read last, as the zero point for their expected times.
    void SetUp() override {
        BluetoothTest::SetUp();
        BringLinkUp(window_);
        device().TraceLog().Clear();
        start_ = ce::probe::Now();
    }

    // Lets device time pass, then handles what arrived.
    std::vector<Received> RunAndPump(uint64_t ms) {
        // Running the clock puts reports in the message queue, and Pump then handles them.
        // Messages queued during an earlier RunFor are picked up here as well, which the test of a
        // link dropping in mid motion relies on.
        ce::probe::RunFor(ms);
        Pump();
        return Reports().All();
    }

    // Device time at the end of SetUp. Message and trace times are absolute, so the tests add
    // their offsets to it.
    uint64_t start_ = 0;
};

TEST_F(MouseTest, AReportArrivesAtItsTimeWithItsExactParameters) {
    bt::Raw(At::In(100), 0x12345678, 0x40);
    // Stopping 1 ms early proves that the report does not come too soon; the next 10 ms then take
    // the clock past its due time.
    ce::probe::RunFor(99);
    Pump();
    EXPECT_TRUE(Reports().All().empty());
    auto got = RunAndPump(10);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, window_);
    EXPECT_EQ(got[0].wParam, 0x12345678u);
    EXPECT_EQ(got[0].lParam, 0x40u);
    // The message is handled at start_ + 109, so the recorded time must be that of the report and
    // not that of the pump.
    EXPECT_EQ(got[0].time, start_ + 100);
    auto events = Events("mouse_report");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].t, start_ + 100);
    EXPECT_EQ(events[0].Number("wparam"), 0x12345678);
    EXPECT_EQ(events[0].Number("lparam"), 0x40);
    EXPECT_EQ(events[0].Number("window"), static_cast<DWORD>(window_));
}

TEST_F(MouseTest, AWaitingMessageLoopWakesForTheReport) {
    bt::Button(At::In(500), MouseButton::Right, true);
    MSG msg;
    // Nothing here moves the clock by hand. The wait inside GetMessageW has to carry device time
    // on to the report, as the last check confirms.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, Reports().message);
    EXPECT_EQ(msg.hwnd, window_);
    EXPECT_EQ(static_cast<uint32_t>(msg.lParam), 0x08u);
    EXPECT_EQ(ce::probe::Now(), start_ + 500);
}

TEST_F(MouseTest, OneSecondAt125ReportsASecondGives125Reports8MsApart) {
    // Without a rate argument, 1000 ms holds 125 reports 8 ms apart, so each carries 250 / 125 = 2
    // and -125 / 125 = -1. The return value is the time of the last report: 20 + 124 * 8 = 1012 ms
    // after start_.
    const uint64_t last = bt::MoveAtRate(At::In(20), 250, -125, 1000);
    EXPECT_EQ(last, start_ + 20 + 124 * 8);
    auto got = RunAndPump(1100);
    ASSERT_EQ(got.size(), 125u);
    int dx = 0, dy = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].time, start_ + 20 + 8 * i) << i;
        EXPECT_EQ(got[i].lParam, 0u);
        dx += ce::ReportDx(got[i].wParam);
        dy += ce::ReportDy(got[i].wParam);
        EXPECT_EQ(ce::ReportDx(got[i].wParam), 2);
        EXPECT_EQ(ce::ReportDy(got[i].wParam), -1);
    }
    EXPECT_EQ(dx, 250);
    EXPECT_EQ(dy, -125);
    EXPECT_EQ(Events("mouse_report").size(), 125u);
    EXPECT_EQ(bt::PendingReports(), 0u);
}

TEST_F(MouseTest, ASlowerRateSpreadsTheMotionEvenly) {
    bt::MoveAtRate(At::In(0), 10, 0, 500, 20);  // 10 reports, 50 ms apart
    auto got = RunAndPump(600);
    ASSERT_EQ(got.size(), 10u);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].time, start_ + 50 * i);
        EXPECT_EQ(ce::ReportDx(got[i].wParam), 1);
    }
}

TEST_F(MouseTest, ALargeMotionLeavesAsConsecutiveReports) {
    bt::Move(At::In(10), 300, -10);
    auto got = RunAndPump(100);
    ASSERT_EQ(got.size(), 3u);
    const int dx[] = {127, 127, 46}, dy[] = {-10, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ce::ReportDx(got[i].wParam), dx[i]);
        EXPECT_EQ(ce::ReportDy(got[i].wParam), dy[i]);
        // The steps of one large motion keep the 8 ms spacing: they leave at 10, 18 and 26 ms, not
        // all at once.
        EXPECT_EQ(got[i].time, start_ + 10 + 8 * i);
    }
}

TEST_F(MouseTest, ButtonsAndWheelCarryTheirBits) {
    // The click is two reports, the press at 10 and the release 100 ms later at 110, so the middle
    // button and the wheel fall between them. The expected list is therefore in order of time, not
    // of scheduling.
    bt::Click(At::Time(start_ + 10), MouseButton::Left, 100);
    bt::Button(At::Time(start_ + 20), MouseButton::Middle, true);
    bt::Button(At::Time(start_ + 30), MouseButton::Middle, false);
    // -3 shows up in the low byte of wParam as 256 - 3 = 0xFD, with no button bits in lParam.
    bt::Wheel(At::Time(start_ + 40), -3);
    auto got = RunAndPump(200);
    ASSERT_EQ(got.size(), 5u);
    const std::pair<uint64_t, std::pair<uint32_t, uint32_t>> expected[] = {
        {10, {0, 0x02}}, {20, {0, 0x20}}, {30, {0, 0x40}}, {40, {0xFD, 0}}, {110, {0, 0x04}}};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].time, start_ + expected[i].first) << i;
        EXPECT_EQ(got[i].wParam, expected[i].second.first) << i;
        EXPECT_EQ(got[i].lParam, expected[i].second.second) << i;
    }
}

TEST_F(MouseTest, ReportsDueAtOneTimeKeepTheirOrder) {
    // The wParam serves as a serial number: with equal due times, the order of scheduling must
    // decide.
    for (uint32_t i = 1; i <= 5; ++i) bt::Raw(At::In(30), i, 0);
    auto got = RunAndPump(50);
    ASSERT_EQ(got.size(), 5u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(got[i].wParam, i + 1);
}

TEST_F(MouseTest, AnEarlierReportScheduledLaterStillLeavesFirst) {
    bt::Raw(At::In(500), 2, 0);
    ce::probe::RunFor(100);
    bt::Raw(At::In(50), 1, 0);  // due before the one the mouse is already waiting for
    auto got = RunAndPump(500);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].wParam, 1u);
    // In counts from the clock's present time: scheduled at 100 with 50 to go, this report is due
    // at 150, ahead of the one at 500.
    EXPECT_EQ(got[0].time, start_ + 150);
    EXPECT_EQ(got[1].time, start_ + 500);
}

TEST_F(MouseTest, BadSchedulesAreRefused) {
    // Moves the clock on, so that start_ + 50 lies in the past for the first check.
    ce::probe::RunFor(100);
    EXPECT_THROW(bt::Raw(At::Time(start_ + 50), 1, 0), std::invalid_argument);  // in the past
    // 125 reports a second is the highest rate accepted, so 126 is refused; a motion lasting 0 ms
    // is refused as well.
    EXPECT_THROW(bt::MoveAtRate(At::In(0), 10, 0, 1000, 126), std::invalid_argument);
    EXPECT_THROW(bt::MoveAtRate(At::In(0), 10, 0, 0), std::invalid_argument);
    // 13 reports can carry at most 13 * 127 = 1651 counts, and 128 * 13 = 1664 is beyond that. The
    // 1524 counts of the next call fit.
    EXPECT_THROW(bt::MoveAtRate(At::In(0), 128 * 13, 0, 100), std::invalid_argument);  // 13 reports
    EXPECT_NO_THROW(bt::MoveAtRate(At::In(50), 127 * 12, 0, 100));
    EXPECT_THROW(bt::Click(At::In(0), MouseButton::Left, 3), std::invalid_argument);
    // The accepted motion has filled the schedule, and its reports would fall due within the 200
    // ms run below, so the empty result shows that clearing really removed them.
    bt::ClearSchedule();
    EXPECT_EQ(bt::PendingReports(), 0u);
    EXPECT_TRUE(RunAndPump(200).empty());
}

// One way to break the link, and the exact reason expected in the trace. The window is handed over
// at the time of the call because the loop may have replaced it since the table was built.
struct DropCase {
    const char* reason;
    std::function<void(HWND&)> breakLink;
};

TEST_F(MouseTest, ReportsWhileTheLinkIsDownAreDroppedWithTheReason) {
    const DropCase cases[] = {
        {"mouse off", [](HWND&) { bt::DisconnectMouse(); }},
        {"radio off", [](HWND&) { BthSetMode(BTH_POWER_OFF); }},
        {"not paired", [](HWND&) { bt::UnpairMouse(); }},
        {"no report window", [](HWND&) { SetReportWindow(HWND()); }},
        {"window gone", [](HWND& w) { DestroyWindow(w); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        c.breakLink(window_);
        EXPECT_FALSE(bt::MouseConnected());
        // Cleared after the break, so that neither the break's own events nor the drops of earlier
        // cases are counted below.
        device().TraceLog().Clear();
        Reports().Clear();
        bt::Raw(At::In(10), 0x00010000, 0);
        EXPECT_TRUE(RunAndPump(20).empty());
        EXPECT_TRUE(Events("mouse_report").empty());
        auto dropped = Events("mouse_report_dropped");
        ASSERT_EQ(dropped.size(), 1u);
        EXPECT_EQ(dropped[0].Text("reason"), c.reason);
        EXPECT_EQ(dropped[0].Number("wparam"), 0x00010000);
        // Mend it for the next case.
        bt::ConnectMouse();
        BthSetMode(BTH_CONNECTABLE);
        bt::PairMouse();
        // Just one case destroys the window, so a new one is made only when needed. It must exist
        // before SetReportWindow names it to the driver.
        if (!IsWindow(window_)) window_ = MakeWindow();
        ASSERT_TRUE(SetReportWindow(window_));
        // A link that is not whole again would make the next case fail for the wrong reason, so
        // the test stops here and prints what is still missing.
        ASSERT_TRUE(bt::MouseConnected()) << bt::DropReason();
    }
}

TEST_F(MouseTest, WithoutADriverInstanceNothingArrives) {
    ASSERT_TRUE(DeactivateDevice(instance_));
    EXPECT_EQ(bt::DropReason(), "driver not loaded");
    bt::Raw(At::In(10), 1, 0);
    EXPECT_TRUE(RunAndPump(20).empty());
    auto dropped = Events("mouse_report_dropped");
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].Text("reason"), "driver not loaded");
    // Loading again is not enough: the new instance has no report window yet.
    ASSERT_TRUE(Activate());
    EXPECT_EQ(bt::DropReason(), "no report window");
}

TEST_F(MouseTest, TheLinkDroppingMidMotionLosesExactlyThoseReports) {
    bt::MoveAtRate(At::In(0), 125, 0, 1000);  // reports at 0, 8, ..., 992
    // The clock stops at 203 and later at 603, between two reports, so none is due at the moment
    // the radio switches. The counts are 200 / 8 + 1 = 26, then 50, then 49, which make up all
    // 125.
    ce::probe::RunFor(203);                   // reports 0..200 delivered: 26
    BthSetMode(BTH_POWER_OFF);
    ce::probe::RunFor(400);  // 208..600 dropped: 50
    ASSERT_EQ(BthSetMode(BTH_CONNECTABLE), 0);
    auto got = RunAndPump(1000);  // 608..992 delivered: 49
    EXPECT_EQ(got.size(), 26u + 49u);
    EXPECT_EQ(Events("mouse_report").size(), 75u);
    auto dropped = Events("mouse_report_dropped");
    ASSERT_EQ(dropped.size(), 50u);
    EXPECT_EQ(dropped.front().t, start_ + 208);
    EXPECT_EQ(dropped.back().t, start_ + 600);
    // The first report after the gap is the one due at 608: reports from the gap are lost, not
    // held back and sent late.
    EXPECT_EQ(got[26].time, start_ + 608);
}

TEST_F(MouseTest, ConnectingAndDisconnectingTheMouseIsTraced) {
    bt::DisconnectMouse();
    bt::DisconnectMouse();  // no change, no event
    bt::ConnectMouse();
    auto events = Events("mouse");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Text("op"), "disconnect");
    // Addresses are traced as 12 lower-case hex digits, leading zeros included.
    EXPECT_EQ(events[0].Text("address"), "00025b0a3c7e");
    EXPECT_EQ(events[1].Text("op"), "connect");
}

TEST_F(MouseTest, AfterASecondLoadReportsGoToTheWindowNamedLast) {
    ASSERT_TRUE(Activate());
    HWND other = MakeWindow();
    ASSERT_TRUE(SetReportWindow(other));
    bt::Raw(At::In(10), 7, 0);
    auto got = RunAndPump(20);
    // The first instance still has window_, so a single message shows that the report went to the
    // newest instance alone and not to both.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, other);
}

TEST_F(MouseTest, AnotherMousePairedAsItselfConnects) {
    // Changing the identity leaves the pairings as they were: the old address stays paired, the
    // new one is unknown, and the link is down until PairMouse runs under the new identity.
    bt::SetMouseIdentity(0x0011223344AAull, u"Travel Mouse");
    EXPECT_EQ(bt::DropReason(), "not paired");  // the stack knows only the first
    bt::PairMouse();
    EXPECT_TRUE(bt::IsPaired(0x0011223344AAull));
    EXPECT_TRUE(bt::MouseConnected());
    // Bluetooth addresses have 48 bits, so 1 << 48 is the first value too large.
    EXPECT_THROW(bt::SetMouseIdentity(1ull << 48, u"x"), std::invalid_argument);
}

}  // namespace
}  // namespace bt_test
