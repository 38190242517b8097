// The radio's utility functions: modes, failing switch-ons, failing queries, and the trace.
#include "tests/bluetooth/bluetooth_fixture.h"

#include <bthutil.h>

namespace bt_test {
namespace {

using ce::probe::bt::FailModeQuery;
using ce::probe::bt::FailSwitchOn;

// Drives the radio through BthSetMode and BthGetMode and checks each step twice: in the mode that
// a later query reports, and in the "bluetooth" events of the trace. FailSwitchOn and
// FailModeQuery arm failures ahead of the calls that use them up, so arming comes first. A
// successful query leaves no event, which lets ModeNow run between steps without changing the
// event counts.
class RadioTest : public BluetoothTest {};

DWORD ModeNow() {
    // 0xDEAD is no mode, so a query that reported success without writing its result would fail
    // the caller's comparison.
    DWORD mode = 0xDEAD;
    EXPECT_EQ(BthGetMode(&mode), 0);
    return mode;
}

TEST_F(RadioTest, FreshDeviceBootsWithTheRadioOff) {
    EXPECT_EQ(ModeNow(), DWORD(BTH_POWER_OFF));
}

TEST_F(RadioTest, EachModeIsKeptAndTraced) {
    const DWORD modes[] = {BTH_CONNECTABLE, BTH_DISCOVERABLE, BTH_POWER_OFF, BTH_DISCOVERABLE};
    for (DWORD mode : modes) {
        EXPECT_EQ(BthSetMode(mode), 0);
        EXPECT_EQ(ModeNow(), mode);
    }
    auto events = Events("bluetooth");
    ASSERT_EQ(events.size(), std::size(modes));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].Text("op"), "set_mode");
        EXPECT_EQ(events[i].Number("mode"), modes[i]);
        EXPECT_EQ(std::get<bool>(events[i].Find("ok")->value), true);
    }
}

TEST_F(RadioTest, UnknownModeFailsAndChangesNothing) {
    ASSERT_EQ(BthSetMode(BTH_CONNECTABLE), 0);
    EXPECT_NE(BthSetMode(3), 0);
    EXPECT_EQ(ModeNow(), DWORD(BTH_CONNECTABLE));
    auto events = Events("bluetooth");
    ASSERT_EQ(events.size(), 2u);
    // The refused call is traced too, with the mode that was asked for rather than the one kept.
    EXPECT_EQ(events[1].Number("mode"), 3);
    EXPECT_FALSE(std::get<bool>(events[1].Find("ok")->value));
}

TEST_F(RadioTest, FailingSwitchOnsKeepTheRadioOffThenOneSucceeds) {
    FailSwitchOn(3);
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_NE(BthSetMode(BTH_CONNECTABLE), 0) << attempt;
        EXPECT_EQ(ModeNow(), DWORD(BTH_POWER_OFF));
    }
    EXPECT_EQ(BthSetMode(BTH_CONNECTABLE), 0);
    EXPECT_EQ(ModeNow(), DWORD(BTH_CONNECTABLE));
    std::vector<bool> oks;
    for (const auto& e : Events("bluetooth")) oks.push_back(std::get<bool>(e.Find("ok")->value));
    EXPECT_EQ(oks, (std::vector<bool>{false, false, false, true}));
}

TEST_F(RadioTest, OnlySwitchingOnFromOffCanFail) {
    ASSERT_EQ(BthSetMode(BTH_CONNECTABLE), 0);
    FailSwitchOn(1);
    EXPECT_EQ(BthSetMode(BTH_DISCOVERABLE), 0);  // already on: no switch-on
    EXPECT_EQ(BthSetMode(BTH_POWER_OFF), 0);
    EXPECT_NE(BthSetMode(BTH_DISCOVERABLE), 0);  // the armed failure is spent here
    EXPECT_EQ(BthSetMode(BTH_DISCOVERABLE), 0);
}

TEST_F(RadioTest, EveryAttemptFailsUntilCleared) {
    // A negative count is not used up by attempts: 25 fail in a row, and arming 0 ends it.
    FailSwitchOn(-1);
    for (int attempt = 0; attempt < 25; ++attempt) ASSERT_NE(BthSetMode(BTH_CONNECTABLE), 0);
    FailSwitchOn(0);
    EXPECT_EQ(BthSetMode(BTH_CONNECTABLE), 0);
}

TEST_F(RadioTest, FailingQueryLeavesTheCallersVariableAndIsTraced) {
    ASSERT_EQ(BthSetMode(BTH_CONNECTABLE), 0);
    FailModeQuery(1);
    DWORD mode = 7;
    EXPECT_NE(BthGetMode(&mode), 0);
    EXPECT_EQ(mode, 7u);
    EXPECT_EQ(ModeNow(), DWORD(BTH_CONNECTABLE));  // only one failure was armed
    auto events = Events("bluetooth");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].Text("op"), "get_mode");
    EXPECT_FALSE(std::get<bool>(events[1].Find("ok")->value));
    // Null fails by itself, as the one armed failure is already spent. The events were read before
    // this call, so it does not enter their count.
    EXPECT_NE(BthGetMode(nullptr), 0);
}

TEST_F(RadioTest, TheUsersSwitchWorksDespiteArmedFailuresAndIsTracedAsTheUsers) {
    FailSwitchOn(-1);
    ce::probe::bt::SwitchRadioOn();
    // Every BthSetMode that switches on would fail now, yet this route gets through.
    EXPECT_EQ(ModeNow(), DWORD(BTH_CONNECTABLE));
    ce::probe::bt::SwitchRadioOff();
    EXPECT_EQ(ModeNow(), DWORD(BTH_POWER_OFF));
    auto events = Events("bluetooth");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Text("by"), "probe");
    EXPECT_EQ(events[1].Number("mode"), 0);
    EXPECT_THROW(ce::probe::bt::SetRadioMode(9), std::invalid_argument);
}

}  // namespace
}  // namespace bt_test
