// Start called directly, one case per way it ends: its result, the one box it shows (text,
// caption, style), what answering it opens, and whether service runs afterwards.
#include <windows.h>

#include <string>

#include "app/debug_log.h"
#include "app/pointer_state.h"
#include "link/discovery.h"
#include "link/link.h"
#include "platform/probe/bluetooth_probe.h"
#include "platform/probe/message_box_probe.h"
#include "tests/support/device_fixture.h"

namespace {

using ce::testing::DeviceTest;
namespace bt = ce::probe::bt;

struct StartCase {
    const char* name;
    bool paired;
    bool driver;
    bool deviceFails;  // the driver loads, but "BHI0:" cannot be opened
    int answer;
    int result;
    const char* caption;  // "" when no box is shown
    const char* text;
    int64_t style;
    const char* opened;  // the control-panel argument the answer opens, "" for none
};

const StartCase kCases[] = {
    {"started", true, true, false, IDOK, 1, "", "", 0, ""},
    {"no mouse, OK", false, true, false, IDOK, -2, "Mouse not found",
     "Bluetooth Mouse is not configured. Please use Bluetooth control panel to pair to Mouse\n"
     "(use Input Device profile)",
     0x40041, "cplmain.cpl,23,1"},
    {"no mouse, Cancel", false, true, false, IDCANCEL, -2, "Mouse not found",
     "Bluetooth Mouse is not configured. Please use Bluetooth control panel to pair to Mouse\n"
     "(use Input Device profile)",
     0x40041, ""},
    {"no driver", true, false, false, IDOK, -3, "Unable to connect",
     "Unable to connect to Mouse. Please check if the mouse if paired (or) Try to pair it again.", 0x40040, ""},
    {"device does not open", true, true, true, IDOK, -4, "HID error",
     "Unable to find HID Driver. Please Reinstall Wanderpad!", 0x40040, ""},
};

class StartTest : public DeviceTest, public ::testing::WithParamInterface<StartCase> {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        logEnabled = 0;  // no log file opens between the driver's load and the device's open
        bt::SetRadioMode(1);
        PointerState = PointerStateRecord{};
        PointerState.screenWidth = 240;
        PointerState.screenHeight = 320;
        PointerState.x = 50;
        PointerState.y = 60;
        MouseFound = 0;
        SelectedMouse = nullptr;
    }
    void TearDown() override {
        SetServiceRunning(&PointerState, FALSE);
        DeviceTest::TearDown();
    }
};

TEST_P(StartTest, EndsWithItsResultItsBoxAndItsService) {
    const StartCase& c = GetParam();
    if (c.paired) bt::PairMouse();
    if (c.driver) bt::InstallHidDriver();
    ce::probe::AnswerNextMessageBox(c.answer);
    if (c.deviceFails) device().Faults().FailNext("file.open");
    int result = Start(&PointerState);
    device().Faults().ClearAll();
    ce::probe::RunFor(100);

    EXPECT_EQ(result, c.result);
    auto boxes = device().TraceLog().EventsNamed("messagebox");
    if (*c.caption) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text("caption"), c.caption);
        EXPECT_EQ(boxes[0].Text("text"), c.text);
        EXPECT_EQ(boxes[0].Number("style"), c.style);
    } else {
        EXPECT_TRUE(boxes.empty());
    }
    auto launches = device().TraceLog().EventsNamed("launch");
    if (*c.opened) {
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].Text("file"), "\\windows\\ctlpnl.exe");
        EXPECT_EQ(launches[0].Text("params"), c.opened);
    } else {
        EXPECT_TRUE(launches.empty());
    }
    bool started = c.result == 1;
    EXPECT_EQ(IsServiceRunning(&PointerState) != 0, started);
    // A successful start draws the cursor where the pointer is; a failed one draws nothing.
    EXPECT_EQ(PointerState.drawnX, started ? 50 : 0);
    EXPECT_EQ(PointerState.drawnY, started ? 60 : 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, StartTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (isalnum((unsigned char)*p)) name += *p;
    return name;
});

}  // namespace
