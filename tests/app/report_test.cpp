// Report translation and binding dispatch, called directly on a booted device and observed
// through the input the device received.
#include "app/report.h"

#include <windows.h>

#include "app/pointer_state.h"
#include "app/settings.h"
#include "platform/probe/probe.h"
#include "tests/support/device_fixture.h"

namespace {

using ce::testing::DeviceTest;

// One injected mouse event as the trace recorded it. The defaulted comparison covers the time too,
// so an expected list fixes the waits between events as well as their order; data is signed
// because scrolling down gives negative amounts such as -240.
struct Input {
    uint64_t t;
    int64_t flags;
    int64_t dx;
    int64_t dy;
    int32_t data;
    bool operator==(const Input&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Input& i) {
    return os << "{t=" << i.t << " flags=0x" << std::hex << i.flags << std::dec << " dx=" << i.dx
              << " dy=" << i.dy << " data=" << i.data << "}";
}

// Packs a report's first word: wheel in bits 0-7, dx in 16-23, dy in 24-31. The BYTE casts cut
// each value to its two's complement byte; without them the sign bits of a negative value would
// spill into its neighbours. Report(-1, 4, 0) is 0x000400FF.
WPARAM Report(int wheel, int dx, int dy) {
    return (WPARAM)((DWORD)(BYTE)wheel | ((DWORD)(BYTE)dx << 16) | ((DWORD)(BYTE)dy << 24));
}

// Calls TranslateReport on the global PointerState and SettingsTable and reads the outcome from
// those globals and from the mouse events traced since start_.
class ReportTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        memset(&PointerState, 0, sizeof(PointerState));
        PointerState.screenWidth = 240;
        PointerState.screenHeight = 320;
        memset(SettingsTable, 0, sizeof(SettingsTable));
        for (int slot = 1; slot <= 9; ++slot) SettingsTable[slot].NumVal = DefaultSettingValue(slot);
        start_ = device().TraceLog().Events().size();
    }
    // Collects the mouse events from start_ onward and leaves start_ where it is, so a loop that
    // reads the inputs of one case at a time has to move the mark itself.
    std::vector<Input> Inputs() {
        std::vector<Input> out;
        auto events = device().TraceLog().Events();
        for (size_t i = start_; i < events.size(); ++i) {
            const auto& e = events[i];
            if (e.event != "mouse_event") continue;
            out.push_back(
                {e.t, e.Number("flags"), e.Number("dx"), e.Number("dy"), (int32_t)e.Number("data")});
        }
        return out;
    }
    void Translate(WPARAM first, LPARAM second) { TranslateReport(&PointerState, first, second); }
    size_t start_ = 0;
};

struct SpeedCase {
    LONG speed;
    int dx;
    LONG expectedX;
};

TEST_F(ReportTest, MotionIsScaledPerReportTruncatedAndClamped) {
    // The step is cut toward zero in both directions: at index 2, which is 0.5X, 3 moves 1 and -3
    // moves -1. At index 10, 8X, 127 asks for 1016 pixels and stops at the width, 240.
    const SpeedCase cases[] = {
        {0, 9, 100},
        {0, -9, 100},
        {0, 25, 102},
        {0, -25, 98},
        {1, 7, 101},
        {2, 3, 101},
        {2, -3, 99},
        {3, 5, 105},
        {4, 5, 110},
        {10, 127, 240},
        {10, -128, 0},
        // Stored indexes outside the table move at 1X instead of reversing or multiplying.
        {-1, 6, 106},
        {11, 6, 106},
        {1000, -6, 94},
    };
    for (const auto& c : cases) {
        SettingsTable[SLOT_SPEED].NumVal = c.speed;
        PointerState.x = 100;
        PointerState.y = 100;
        start_ = device().TraceLog().Events().size();
        Translate(Report(0, c.dx, 0), 0);
        EXPECT_EQ(PointerState.x, c.expectedX) << "speed " << c.speed << " dx " << c.dx;
        auto inputs = Inputs();
        ASSERT_EQ(inputs.size(), 1u);
        // The raw motion counts, even when the scaled step is 0.
        EXPECT_EQ(inputs[0].flags, 0x8001) << "speed " << c.speed << " dx " << c.dx;
    }
}

TEST_F(ReportTest, PositionMapsToAbsoluteCoordinatesWithTheFarEdgeAt65535) {
    SettingsTable[SLOT_SPEED].NumVal = 3;
    const struct {
        LONG x, y;
        int64_t absX, absY;
    } cases[] = {{240, 320, 65535, 65535}, {120, 160, 32767, 32767}, {0, 0, 0, 0}, {1, 319, 273, 65330}};
    // The coordinate is position * 65535 / size, cut to a whole number: 120 of 240 gives 32767
    // from 32767.5, and 319 of 320 gives 65330.
    for (const auto& c : cases) {
        PointerState.x = c.x;
        PointerState.y = c.y;
        start_ = device().TraceLog().Events().size();
        Translate(0, 0);
        auto inputs = Inputs();
        ASSERT_EQ(inputs.size(), 1u);
        // The event's own time is put into the expected value, so time is left out of this
        // comparison. Without raw motion the move bit 0x0001 is absent, though the position is
        // still sent.
        EXPECT_EQ(inputs[0], (Input{inputs[0].t, 0x8000, c.absX, c.absY, 0}));
    }
}

TEST_F(ReportTest, AScreenOfNoSizeMapsToZeroInsteadOfDividing) {
    PointerState.screenWidth = 0;
    PointerState.screenHeight = 0;
    Translate(Report(0, 10, 10), 0);
    auto inputs = Inputs();
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].dx, 0);
    EXPECT_EQ(inputs[0].dy, 0);
}

TEST_F(ReportTest, DefaultWheelUpIsADoubleClickWithItsExactWaits) {
    PointerState.x = 120;
    PointerState.y = 160;
    uint64_t t0 = ce::probe::Now();
    // The waits run inside the call, so the whole double click is in the trace when it returns:
    // pressed for 50 ms, 100 ms apart, pressed for 50 ms again.
    Translate(Report(1, 0, 0), 0);
    std::vector<Input> expected = {{t0, 0x8002, 32767, 32767, 0},
                                   {t0 + 50, 0x8004, 32767, 32767, 0},
                                   {t0 + 150, 0x8002, 32767, 32767, 0},
                                   {t0 + 200, 0x8004, 32767, 32767, 0}};
    EXPECT_EQ(Inputs(), expected);
}

// One report under four bindings, given as action numbers; the middle button keeps its default
// from SetUp. The buttons field holds MOUSEEVENTF bits: 0x02, 0x08 and 0x20 press left, right and
// middle, and 0x14 releases left and right together.
struct BindingCase {
    const char* name;
    LONG leftBinding;
    LONG rightBinding;
    LONG wheelUpBinding;
    LONG wheelDownBinding;
    int wheel;
    int dx;
    DWORD buttons;
    std::vector<std::pair<uint64_t, std::pair<int64_t, int32_t>>> expected;  // +ms, flags, data
};

TEST_F(ReportTest, BindingsChooseTheInputTheReportEmits) {
    // Expected flags add 0x8000, absolute coordinates, to 0x0001 for raw motion, 0x0800 for the
    // wheel or the button bits. The scroll amount is 120 a notch and takes its sign from the bound
    // action, not from the turn: three notches down under action 4 give +360, two up under action
    // 5 give -240. Action numbers end at 16, so 17, like -1, leaves just the motion.
    const BindingCase cases[] = {
        {"default wheel down scrolls up", 0, 2, 3, 4, -1, 0, 0, {{0, {0x8800, 120}}}},
        {"two notches bound to scroll down", 0, 2, 5, 4, 2, 0, 0, {{0, {0x8800, -240}}}},
        {"three notches down bound to scroll up", 0, 2, 3, 4, -3, 0, 0, {{0, {0x8800, 360}}}},
        {"moving wheel scroll keeps the motion bit", 0, 2, 3, 4, -1, 4, 0, {{0, {0x8801, 120}}}},
        {"left press is a left click", 0, 2, 3, 4, 0, 0, 0x02, {{0, {0x8002, 0}}}},
        {"left and right pressed run only the left binding", 0, 2, 3, 4, 0, 0, 0x0A, {{0, {0x8002, 0}}}},
        {"left bound to right click", 2, 2, 3, 4, 0, 0, 0x02, {{0, {0x8008, 0}}}},
        {"releases are forwarded", 0, 2, 3, 4, 0, 0, 0x14, {{0, {0x8014, 0}}}},
        {"moving releases", 0, 2, 3, 4, 0, 3, 0x14, {{0, {0x8015, 0}}}},
        {"left bound to tap and hold", 8, 2, 3, 4, 0, 0, 0x02, {{0, {0x8002, 0}}, {1000, {0x8004, 0}}}},
        {"left bound to nothing", -1, 2, 3, 4, 0, 5, 0x02, {{0, {0x8001, 0}}}},
        {"left bound past the last action", 17, 2, 3, 4, 0, 5, 0x02, {{0, {0x8001, 0}}}},
        {"right press bound to middle click", 0, 1, 3, 4, 0, 0, 0x08, {{0, {0x8020, 0}}}},
        {"middle press, default middle click", 0, 2, 3, 4, 0, 0, 0x20, {{0, {0x8020, 0}}}},
        {"wheel bound to a click sends the press alone", 0, 2, 0, 4, 1, 0, 0, {{0, {0x8002, 1}}}},
        {"wheel double click overrides a button press",
         0,
         2,
         3,
         4,
         1,
         0,
         0x08,
         {{0, {0x8002, 0}}, {50, {0x8004, 0}}, {150, {0x8002, 0}}, {200, {0x8004, 0}}}},
        {"button scroll up scrolls one notch", 4, 2, 3, 4, 0, 0, 0x02, {{0, {0x8800, 120}}}},
    };
    for (const auto& c : cases) {
        SettingsTable[SLOT_LEFT_BUTTON].NumVal = c.leftBinding;
        SettingsTable[SLOT_RIGHT_BUTTON].NumVal = c.rightBinding;
        SettingsTable[SLOT_WHEEL_UP].NumVal = c.wheelUpBinding;
        SettingsTable[SLOT_WHEEL_DOWN].NumVal = c.wheelDownBinding;
        SettingsTable[SLOT_SPEED].NumVal = 3;
        start_ = device().TraceLog().Events().size();
        uint64_t t0 = ce::probe::Now();
        Translate(Report(c.wheel, c.dx, 0), (LPARAM)c.buttons);
        auto inputs = Inputs();
        // A wrong count ends the test here, which keeps the index loop inside both lists.
        // Coordinates are not compared, since the position drifts from case to case.
        ASSERT_EQ(inputs.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < inputs.size(); ++i) {
            EXPECT_EQ(inputs[i].t, t0 + c.expected[i].first) << c.name << " #" << i;
            EXPECT_EQ(inputs[i].flags, c.expected[i].second.first) << c.name << " #" << i;
            EXPECT_EQ(inputs[i].data, c.expected[i].second.second) << c.name << " #" << i;
        }
    }
}

TEST_F(ReportTest, KeyBindingsTapTheirKeyBeforeTheReportsOwnInput) {
    const struct {
        LONG action;
        int64_t vk;
    } cases[] = {{ACTION_SCROLL_LEFT, 0x25}, {ACTION_SCROLL_RIGHT, 0x27}, {ACTION_SUSPEND, 0xDF}};
    for (const auto& c : cases) {
        SettingsTable[SLOT_MIDDLE_BUTTON].NumVal = c.action;
        // Key and mouse events go into one list, which checks their order against each other;
        // Inputs() would drop the key events.
        size_t first = device().TraceLog().Events().size();
        uint64_t t0 = ce::probe::Now();
        Translate(0, MOUSEEVENTF_MIDDLEDOWN);
        auto events = device().TraceLog().Events();
        std::vector<std::string> seen;
        for (size_t i = first; i < events.size(); ++i) {
            const auto& e = events[i];
            if (e.event == "keybd_event")
                seen.push_back("key " + std::to_string(e.Number("vk")) + " " +
                               std::to_string(e.Number("flags")) + " +" + std::to_string(e.t - t0));
            if (e.event == "mouse_event")
                seen.push_back("mouse " + std::to_string(e.Number("flags")) + " +" +
                               std::to_string(e.t - t0));
        }
        std::string vk = std::to_string(c.vk);
        // The key goes down with flags 0 and up with 2 (KEYEVENTF_KEYUP) 20 ms later. The report's
        // own event follows at +20 without a button bit, as the press was spent on the key.
        EXPECT_EQ(seen, (std::vector<std::string>{"key " + vk + " 0 +0", "key " + vk + " 2 +20",
                                                  "mouse " + std::to_string(0x8000) + " +20"}))
            << "action " << c.action;
    }
}

TEST_F(ReportTest, TheReportPathAllocatesNothing) {
    // With every device allocation failing, reports still translate and the cursor still draws.
    device().Faults().FailNext(ce::fault::kAlloc, -1);
    SettingsTable[SLOT_SPEED].NumVal = 3;
    PointerState.x = 100;
    for (int i = 0; i < 20; ++i) Translate(Report(0, 1, 1), 0);
    EXPECT_EQ(PointerState.x, 120);
    EXPECT_EQ(Inputs().size(), 20u);
    // Armed with -1, the fault lasts until it is cleared, so it is lifted before the teardown.
    device().Faults().Clear(ce::fault::kAlloc);
}

// The vertical motion is the report's top byte; y stops at the screen's height as x stops
// at its width.
TEST_F(ReportTest, VerticalMotionComesFromTheTopByteAndIsClamped) {
    // Only the dy byte is set, so x must stay at 100. At 8X, 300 + 1016 stops at 320 and 20 - 1024
    // stops at 0.
    const struct {
        LONG speed;
        int dy;
        LONG from;
        LONG expectedY;
    } cases[] = {{3, 5, 100, 105}, {3, -5, 100, 95}, {10, 127, 300, 320}, {10, -128, 20, 0}};
    for (const auto& c : cases) {
        SettingsTable[SLOT_SPEED].NumVal = c.speed;
        PointerState.x = 100;
        PointerState.y = c.from;
        Translate(Report(0, 0, c.dy), 0);
        EXPECT_EQ(PointerState.y, c.expectedY) << "dy " << c.dy << " from " << c.from;
        EXPECT_EQ(PointerState.x, 100);
    }
}

// With no stored bindings the middle button clicks the middle and the right the right.
TEST_F(ReportTest, TheDefaultBindingsClickTheButtonPressed) {
    const struct {
        LPARAM button;
        int64_t flags;
    } cases[] = {{MOUSEEVENTF_LEFTDOWN, 0x8002}, {MOUSEEVENTF_MIDDLEDOWN, 0x8020}, {MOUSEEVENTF_RIGHTDOWN, 0x8008}};
    for (const auto& c : cases) {
        start_ = device().TraceLog().Events().size();
        Translate(Report(0, 0, 0), c.button);
        auto inputs = Inputs();
        ASSERT_EQ(inputs.size(), 1u);
        EXPECT_EQ(inputs[0].flags, c.flags) << "button " << c.button;
    }
}

// The system actions a binding runs, told apart by what the device shows afterwards.
TEST_F(ReportTest, ProgramAndAppletBindingsLaunchWithTheirOwnTexts) {
    // A reference into the live table: a change made here takes effect at the next Translate, with
    // nothing saved or loaded.
    SettingRecord& left = SettingsTable[SLOT_LEFT_BUTTON];
    left.NumVal = ACTION_OPEN_PROGRAM;
    wcscpy(left.Param, TEXT("\\Windows\\notes.exe"));
    wcscpy(left.Param2, TEXT("-new"));
    Translate(Report(0, 0, 0), MOUSEEVENTF_LEFTDOWN);
    left.NumVal = ACTION_OPEN_APPLET;
    wcscpy(left.Param, TEXT("cplmain.cpl,23"));
    // Filled in to show that an applet launch passes Param as the arguments and leaves Param2 out;
    // the file is then the control panel program.
    wcscpy(left.Param2, TEXT("unused"));
    Translate(Report(0, 0, 0), MOUSEEVENTF_LEFTDOWN);
    auto launches = device().TraceLog().EventsNamed("launch");
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].Text("file"), "\\Windows\\notes.exe");
    EXPECT_EQ(launches[0].Text("params"), "-new");
    EXPECT_EQ(launches[1].Text("file"), "\\windows\\ctlpnl.exe");
    EXPECT_EQ(launches[1].Text("params"), "cplmain.cpl,23");
}

TEST_F(ReportTest, ShowDesktopSwitchTaskAndResetDoWhatTheySay) {
    // The desktop must exist first; otherwise the later comparison with GetDesktopWindow() could
    // pass with NULL on both sides.
    ASSERT_TRUE(ce::probe::RunUntil([] { return GetDesktopWindow() != NULL; }, 1000));
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = TEXT("ReportTarget");
    RegisterClassW(&wc);
    HWND first = CreateWindowExW(0, TEXT("ReportTarget"), TEXT("First"), WS_VISIBLE, 0, 26, 240, 294, NULL, NULL,
                                 NULL, NULL);
    HWND second = CreateWindowExW(0, TEXT("ReportTarget"), TEXT("Second"), WS_VISIBLE, 0, 26, 240, 294, NULL,
                                  NULL, NULL, NULL);
    // Both windows cover the same area; putting the second in front leaves the first directly
    // below it, where the switch must find it.
    SetForegroundWindow(second);
    SettingRecord& left = SettingsTable[SLOT_LEFT_BUTTON];
    left.NumVal = ACTION_SWITCH_TASK;
    Translate(Report(0, 0, 0), MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(GetForegroundWindow(), first) << "the window below comes to the front";
    left.NumVal = ACTION_SHOW_DESKTOP;
    Translate(Report(0, 0, 0), MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(GetForegroundWindow(), GetDesktopWindow());
    left.NumVal = ACTION_RESET_DEVICE;
    Translate(Report(0, 0, 0), MOUSEEVENTF_LEFTDOWN);
    // The reset comes last because it reboots the device. Its trace event is polled for, up to
    // 1000 ms, and need not be there when Translate returns.
    ASSERT_TRUE(ce::probe::RunUntil(
        [&] {
            for (auto& e : device().TraceLog().EventsNamed("power"))
                if (e.Text("op") == "reboot") return true;
            return false;
        },
        1000));
}

}  // namespace
