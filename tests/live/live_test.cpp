// `handheld live` under a virtual X server of its own, driven with xdotool as a person would
// drive it: the computer's mouse becomes the Bluetooth mouse, its pointer the stylus, and the
// window shows the device's screen. Real time by nature: every wait is for a condition, with
// time to spare, and nothing here depends on how fast the machine is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/live/x_display.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using live_test::Picture;

constexpr auto kPatience = std::chrono::milliseconds(180000);  // a loaded machine under a sanitizer

constexpr uint32_t kAbsolute = 0x8000, kMove = 0x0001, kLeftDown = 0x0002, kLeftUp = 0x0004;

struct Event {
    std::string name;
    std::map<std::string, int64_t> numbers;
    std::string line;
    int64_t Get(const std::string& field) const {
        auto it = numbers.find(field);
        return it == numbers.end() ? INT64_MIN : it->second;
    }
};

// The events written so far (a live run writes each line as the device records it; a line
// still being written, without its end, is not read).
std::vector<Event> ReadTrace(const fs::path& file) {
    std::vector<Event> events;
    std::ifstream in(file);
    static const std::regex kName("\"event\":\"([a-z_]+)\"");
    static const std::regex kNumber("\"([a-zA-Z]+)\":(-?[0-9]+)");
    for (std::string line; std::getline(in, line);) {
        if (in.eof()) break;
        Event e;
        e.line = line;
        std::smatch m;
        if (std::regex_search(line, m, kName)) e.name = m[1];
        for (auto it = std::sregex_iterator(line.begin(), line.end(), kNumber); it != std::sregex_iterator(); ++it)
            e.numbers[(*it)[1]] = std::stoll((*it)[2]);
        events.push_back(std::move(e));
    }
    return events;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The product's absolute coordinate of a pixel: position × 65535 / extent.
int64_t ProductAbsolute(int64_t position, int64_t extent) {
    return position * 65535 / extent;
}

int SignedByte(int64_t v) {
    return static_cast<int>(static_cast<int8_t>(static_cast<uint8_t>(v & 0xFF)));
}

// The set-up of the mouse tests: service starts with the program, motion at 1X.
const char* const kServiceOn = R"(screen 240 320
reg set HKLM\Software\Halvern\Wanderpad\ShowTray NumVal dword 1
reg set HKLM\Software\Halvern\Wanderpad\AutoStart NumVal dword 1
reg set HKLM\Software\Halvern\Wanderpad\Speed NumVal dword 3
boot
start "\Program Files\Wanderpad\TarnbitTray.exe"
)";

class LiveWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        out_ = fs::path(WANDERPAD_LIVE_OUT) / info->name();
        fs::remove_all(out_);
        fs::create_directories(out_);
        x_ = std::make_unique<live_test::XServer>(out_ / "xvfb.log");
        ASSERT_EQ(x_->Error(), "") << "the live tests need a virtual X server";
        for (const char* tool : {"xdotool", "xwd"})
            ASSERT_FALSE(live_test::FindProgram(tool).empty()) << tool << " is not installed (tools/setup.sh)";
    }

    // Starts the live window with this set-up (none: the default device).
    void Start(const std::string& scenario) {
        std::vector<std::string> argv = {WANDERPAD_HANDHELD, "live"};
        if (!scenario.empty()) {
            std::ofstream(out_ / "setup.scn") << scenario;
            argv.push_back((out_ / "setup.scn").string());
        }
        argv.insert(argv.end(), {"--out", (out_ / "run").string()});
        live_ = std::make_unique<live_test::Child>(argv, x_->Environment(), out_ / "handheld.log");
        ASSERT_TRUE(live_->Started());
    }

    // The live window once its title says `text` (or, `without` it, once it no longer does);
    // "" when that never happens.
    std::string WaitForTitle(const std::string& text, bool without = false) {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            if (live_->WaitExit(0ms)) break;  // it ended instead
            if (!x_->Running()) {
                ADD_FAILURE() << x_->Error();
                break;
            }
            if (auto ids = x_->Run({"xdotool", "search", "--name", "^Wanderpad handheld"})) {
                std::istringstream lines(*ids);
                for (std::string id; std::getline(lines, id);) {
                    auto title = x_->Run({"xdotool", "getwindowname", id});
                    if (title && (title->find(text) != std::string::npos) != without) return id;
                }
            }
            std::this_thread::sleep_for(100ms);
        }
        return "";
    }

    void Xdo(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        ASSERT_TRUE(x_->Run(args)) << "xdotool failed";
    }

    // The pointer sits in the window, released; a click there captures it for the mouse.
    void CaptureAt(const std::string& window) {
        Xdo({"key", "F11"});
        ASSERT_NE(WaitForTitle("click to capture"), "");
        Xdo({"mousemove", "--window", window, "240", "320"});
        Xdo({"click", "1"});
        ASSERT_NE(WaitForTitle("F11 releases"), "");
    }

    // Waits until the runner's output says `text`.
    bool WaitForLog(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            const bool ended = live_->WaitExit(0ms).has_value();  // before reading: its last words count
            if (ReadText(out_ / "handheld.log").find(text) != std::string::npos) return true;
            if (ended) return false;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // Waits until the runner says it wrote screenshot `name`.
    bool WaitForScreenshot(const std::string& name) {
        return WaitForLog("screenshot " + (out_ / "run" / name).string());
    }

    // Waits until the trace written so far shows what `seen` looks for: what a person waits to
    // see happen before going on.
    bool WaitForTrace(const std::function<bool(const std::vector<Event>&)>& seen) {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            const bool ended = live_->WaitExit(0ms).has_value();  // before reading: its last lines count
            if (seen(Trace())) return true;
            if (ended) return false;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    bool WaitForTraceText(const std::string& text) {
        return WaitForTrace([&](const std::vector<Event>& events) {
            return std::any_of(events.begin(), events.end(),
                               [&](const Event& e) { return e.line.find(text) != std::string::npos; });
        });
    }

    // The window's own pixels, as the X server shows them, once they are the screenshot's
    // scaled by two; the last capture otherwise.
    std::optional<Picture> CaptureMatching(const std::string& window, const Picture& device) {
        std::optional<Picture> last;
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            if (auto dump = x_->Run({"xwd", "-silent", "-id", window})) {
                std::string why;
                last = live_test::ReadXwd(*dump, &why);
                EXPECT_TRUE(last) << why;
                if (last && ShowsScaled(*last, device)) return last;
            }
            std::this_thread::sleep_for(200ms);
        }
        return last;
    }

    static bool ShowsScaled(const Picture& window, const Picture& device) {
        if (window.width != device.width * 2 || window.height != device.height * 2) return false;
        for (int y = 0; y < window.height; ++y)
            for (int x = 0; x < window.width; ++x)
                if (window.At(x, y) != device.At(x / 2, y / 2)) return false;
        return true;
    }

    // Closes the window, as its close button does or with its key, and waits for the
    // runner to end.
    enum class By { Button, Key };
    void Close(const std::string& window, By by = By::Button) {
        if (by == By::Key)
            Xdo({"key", "ctrl+q"});
        else
            ASSERT_TRUE(x_->Close(window));
        auto code = live_->WaitExit(kPatience);
        ASSERT_TRUE(code) << "the runner did not end after its window closed";
        EXPECT_EQ(*code, 0) << ReadText(out_ / "handheld.log");
    }

    std::vector<Event> Trace() { return ReadTrace(out_ / "run" / "trace.jsonl"); }

    // The mouse has reported (dx, dy) in all, and the program answered the last report with
    // the cursor at pixel (x, y).
    static std::function<bool(const std::vector<Event>&)> CursorAt(int64_t dx, int64_t dy, int64_t x, int64_t y) {
        return [=](const std::vector<Event>& events) {
            int64_t reportedX = 0, reportedY = 0;
            bool answered = false;
            for (const Event& e : events) {
                if (e.name == "mouse_report") {
                    reportedX += SignedByte(e.Get("wparam") >> 16);
                    reportedY += SignedByte(e.Get("wparam") >> 24);
                    answered = false;
                }
                if (e.name == "mouse_event")
                    answered = e.Get("dx") == ProductAbsolute(x, 240) && e.Get("dy") == ProductAbsolute(y, 320);
            }
            return reportedX == dx && reportedY == dy && answered;
        };
    }

    std::unique_ptr<live_test::XServer> x_;
    fs::path out_;
    std::unique_ptr<live_test::Child> live_;
};

TEST_F(LiveWindow, TheComputersMouseDrivesTheCursorThroughTheBluetoothMouse) {
    Start(kServiceOn);
    std::string window = WaitForTitle("service on");
    ASSERT_NE(window, "") << ReadText(out_ / "handheld.log");
    CaptureAt(window);
    // Motion, a click on the desktop, motion past the right edge; once the cursor stands at the
    // edge (before, the mouse would sum the motion there and back into one), the wheel and
    // motion back.
    Xdo({"mousemove_relative", "--", "40", "120", "mousemove_relative", "--", "30", "-10", "click", "1",
         "mousemove_relative", "--", "200", "150"});
    EXPECT_TRUE(WaitForTrace(CursorAt(270, 260, 240, 260))) << "the cursor did not reach the edge";
    Xdo({"click", "4", "click", "4", "click", "5", "mousemove_relative", "--", "-60", "-40"});
    EXPECT_TRUE(WaitForTrace(CursorAt(210, 220, 180, 220))) << "the motion did not all reach the cursor";
    Xdo({"key", "F12"});
    ASSERT_TRUE(WaitForScreenshot("live-01.png")) << ReadText(out_ / "handheld.log");
    auto device = live_test::ReadPng(out_ / "run" / "live-01.png");
    ASSERT_TRUE(device);
    ASSERT_EQ(device->width, 240);
    ASSERT_EQ(device->height, 320);
    auto shown = CaptureMatching(window, *device);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(ShowsScaled(*shown, *device)) << "the window does not show the device's screen at twice its size";
    // The README's picture of the live window (tools/live_window_image.sh copies it).
    EXPECT_TRUE(live_test::WritePng(out_ / "window.png", *shown));
    Close(window);

    // Every report as the mouse sends it: nothing dropped, none past its bytes, all the
    // motion there, the click where the motion before it ended.
    std::vector<Event> events = Trace();
    std::vector<const Event*> reports, moves;
    int64_t dx = 0, dy = 0, wheel = 0;
    std::vector<std::pair<int64_t, std::pair<int64_t, int64_t>>> changes;  // lparam, where
    int64_t wheelBeforeClick = 0;
    for (const Event& e : events) {
        EXPECT_NE(e.name, "mouse_report_dropped") << e.line;
        if (e.name == "mouse_event") moves.push_back(&e);
        if (e.name != "mouse_report") continue;
        reports.push_back(&e);
        const int64_t w = e.Get("wparam");
        const int rdx = SignedByte(w >> 16), rdy = SignedByte(w >> 24), rw = SignedByte(w);
        EXPECT_EQ(w & 0xFF00, 0) << e.line;
        EXPECT_LE(std::abs(rdx), 127);
        EXPECT_LE(std::abs(rdy), 127);
        dx += rdx;
        dy += rdy;
        wheel += rw;
        if (e.Get("lparam")) {
            changes.push_back({e.Get("lparam"), {dx, dy}});
            if (changes.size() == 1) wheelBeforeClick = wheel;
        }
    }
    EXPECT_EQ(dx, 40 + 30 + 200 - 60);
    EXPECT_EQ(dy, 120 - 10 + 150 - 40);
    EXPECT_EQ(wheel, 1);
    EXPECT_EQ(wheelBeforeClick, 0);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].first, kLeftDown);
    EXPECT_EQ(changes[1].first, kLeftUp);
    EXPECT_EQ(changes[0].second, std::make_pair(int64_t{70}, int64_t{110}));
    EXPECT_EQ(changes[1].second, std::make_pair(int64_t{70}, int64_t{110}));

    // The program answers the reports in order, each with mouse_event at the place the
    // report's motion leads to, clamped to the screen (a binding's sequence, such as a double
    // click, stays there): the places the events visit are the places the reports lead to.
    using Place = std::pair<int64_t, int64_t>;
    std::vector<Place> led, visited;
    int64_t x = 0, y = 0;
    for (const Event* r : reports) {
        const int64_t w = r->Get("wparam");
        x = std::clamp<int64_t>(x + SignedByte(w >> 16), 0, 240);
        y = std::clamp<int64_t>(y + SignedByte(w >> 24), 0, 320);
        const Place p{ProductAbsolute(x, 240), ProductAbsolute(y, 320)};
        if (led.empty() || led.back() != p) led.push_back(p);
    }
    for (const Event* m : moves) {
        EXPECT_TRUE(m->Get("flags") & kAbsolute) << m->line;
        const Place p{m->Get("dx"), m->Get("dy")};
        if (visited.empty() || visited.back() != p) visited.push_back(p);
    }
    EXPECT_GE(moves.size(), reports.size());
    EXPECT_EQ(visited, led);
    EXPECT_EQ(x, 180);
    EXPECT_EQ(y, 220);
    auto press = std::find_if(moves.begin(), moves.end(), [](const Event* m) { return m->Get("flags") & kLeftDown; });
    ASSERT_NE(press, moves.end());
    EXPECT_EQ((*press)->Get("dx"), ProductAbsolute(70, 240));
    EXPECT_EQ((*press)->Get("dy"), ProductAbsolute(110, 320));

    // The cursor is painted where the trace puts it: its black tip and blue body, in the
    // device's screenshot and so in the window.
    EXPECT_EQ(device->At(180, 220), 0x000000u);
    EXPECT_EQ(device->At(181, 227), 0x2060E0u);
    EXPECT_EQ(shown->At(2 * 181, 2 * 227), 0x2060E0u);
}

TEST_F(LiveWindow, ABurstOfAThousandMotionsInASecondIsMergedWithNothingLost) {
    Start(kServiceOn);
    std::string window = WaitForTitle("service on");
    ASSERT_NE(window, "") << ReadText(out_ / "handheld.log");
    CaptureAt(window);
    // Neighbours differ: SDL takes two raw motions alike in the same millisecond for one seen
    // twice, which no mouse sends.
    std::vector<std::string> burst;
    for (int i = 0; i < 1000; ++i)
        burst.insert(burst.end(), {"mousemove_relative", "--", i % 2 ? "1" : "3", i % 2 ? "-2" : "-1", "sleep", "0.001"});
    Xdo(burst);
    Close(window, By::Key);
    int64_t dx = 0, dy = 0;
    size_t reports = 0;
    for (const Event& e : Trace()) {
        EXPECT_NE(e.name, "mouse_report_dropped") << e.line;
        if (e.name != "mouse_report") continue;
        ++reports;
        const int rdx = SignedByte(e.Get("wparam") >> 16), rdy = SignedByte(e.Get("wparam") >> 24);
        EXPECT_LE(std::abs(rdx), 127);
        EXPECT_LE(std::abs(rdy), 127);
        dx += rdx;
        dy += rdy;
    }
    EXPECT_EQ(dx, 2000);
    EXPECT_EQ(dy, -1500);
    EXPECT_GE(reports, 16u);    // 2000 counts at 127 a report at the least
    EXPECT_LE(reports, 1000u);  // never more reports than motions
}

TEST_F(LiveWindow, InStylusModeAPressAndReleaseTapTheScreenAtThatPixel) {
    Start("");  // the default device, as after a fresh install
    std::string window = WaitForTitle("device ");
    ASSERT_NE(window, "") << ReadText(out_ / "handheld.log");
    Xdo({"key", "F10"});
    ASSERT_NE(WaitForTitle("stylus mode"), "");
    // The Today screen's owner row, at device pixel (100, 308).
    Xdo({"mousemove", "--window", window, "201", "617", "click", "1"});
    // The close would overtake the click on its way to the window: the person sees the tap
    // answered first.
    EXPECT_TRUE(WaitForTrace([](const std::vector<Event>& events) {
        return std::any_of(events.begin(), events.end(), [](const Event& e) {
                   return e.name == "mouse_event" && e.Get("flags") == (kAbsolute | kLeftUp);
               }) &&
               std::any_of(events.begin(), events.end(), [](const Event& e) {
                   return e.name == "today" && e.line.find("\"item\":\"owner\"") != std::string::npos;
               });
    })) << "the tap was not answered";
    Close(window);
    std::vector<Event> events = Trace();
    auto down = std::find_if(events.begin(), events.end(), [](const Event& e) {
        return e.name == "mouse_event" && e.Get("flags") == (kAbsolute | kMove | kLeftDown);
    });
    ASSERT_NE(down, events.end()) << "no stylus press";
    // The touch panel's coordinates of the pixel (the runner's taps use the same).
    EXPECT_EQ(down->Get("dx"), (100 * 65536 + 239) / 240);
    EXPECT_EQ(down->Get("dy"), (308 * 65536 + 319) / 320);
    auto up = std::find_if(down, events.end(), [](const Event& e) {
        return e.name == "mouse_event" && e.Get("flags") == (kAbsolute | kLeftUp);
    });
    ASSERT_NE(up, events.end()) << "no stylus release";
    auto today = std::find_if(down, events.end(), [](const Event& e) {
        return e.name == "today" && e.line.find("\"item\":\"owner\"") != std::string::npos;
    });
    EXPECT_NE(today, events.end()) << "the shell saw no tap on the owner row";
}

// The middle button bound to Rotate Screen turns the screen: the window takes the new shape
// and shows the turned screen.
TEST_F(LiveWindow, TheWindowFollowsTheScreenWhenItTurns) {
    Start(std::string(kServiceOn).replace(std::string(kServiceOn).find("boot"), 0,
                                          "reg import " WANDERPAD_SOURCE_DIR "/tests/scenarios/data/bindings.reg\n"));
    std::string window = WaitForTitle("service on");
    ASSERT_NE(window, "") << ReadText(out_ / "handheld.log");
    CaptureAt(window);
    Xdo({"click", "2"});
    EXPECT_TRUE(WaitForTraceText("\"event\":\"display\",\"orientation\":1")) << "the screen did not turn";
    Xdo({"key", "F12"});
    ASSERT_TRUE(WaitForScreenshot("live-01.png")) << ReadText(out_ / "handheld.log");
    auto device = live_test::ReadPng(out_ / "run" / "live-01.png");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->width, 320);
    EXPECT_EQ(device->height, 240);
    auto shown = CaptureMatching(window, *device);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(ShowsScaled(*shown, *device)) << "the window shows " << shown->width << " x " << shown->height;
    Close(window);
    EXPECT_NE(ReadText(out_ / "run" / "trace.jsonl").find("\"event\":\"display\",\"orientation\":1"),
              std::string::npos);
}

// A window closed while the set-up still runs (here a wait of ten minutes) ends the run
// there, with the output written.
TEST_F(LiveWindow, ClosingDuringTheSetUpEndsTheRunThere) {
    Start("boot\nwait 600s\nstart \"\\Program Files\\Wanderpad\\TarnbitTray.exe\"\n");
    std::string window = WaitForTitle("booting");
    ASSERT_NE(window, "") << ReadText(out_ / "handheld.log");
    // The window shows "booting" from its start; the boot is over once the runner says so.
    ASSERT_TRUE(WaitForLog("booted a ")) << ReadText(out_ / "handheld.log");
    Close(window);
    const std::string trace = ReadText(out_ / "run" / "trace.jsonl");
    EXPECT_NE(trace.find("\"op\":\"boot\""), std::string::npos);
    EXPECT_EQ(trace.find("TarnbitTray.exe"), std::string::npos) << "the steps after the wait ran";
}

// The keyboard: hardware keys as they are pressed and released, typed text as the device's
// keys type it (Shift around a shifted character), the Bluetooth switch and the mouse's power.
TEST_F(LiveWindow, KeysTypedTextAndTheSwitchesReachTheDevice) {
    Start("");
    std::string window = WaitForTitle("Bluetooth off");
    ASSERT_NE(window, "") << ReadText(out_ / "handheld.log");
    Xdo({"windowfocus", "--sync", window});
    Xdo({"key", "F1", "Up", "Return"});
    Xdo({"type", "a!"});
    Xdo({"key", "F8"});
    ASSERT_NE(WaitForTitle("Bluetooth off", true), "") << "the title still says Bluetooth is off";
    Xdo({"key", "F9"});
    ASSERT_NE(WaitForTitle("mouse off"), "");
    Close(window);
    std::vector<std::pair<int64_t, int64_t>> keys;  // vk, flags
    bool radioOn = false, mouseOff = false;
    for (const Event& e : Trace()) {
        if (e.name == "keybd_event") keys.push_back({e.Get("vk"), e.Get("flags")});
        if (e.name == "bluetooth" && e.line.find("\"by\":\"probe\"") != std::string::npos)
            radioOn = e.Get("mode") == 1;
        if (e.name == "mouse" && e.line.find("\"op\":\"disconnect\"") != std::string::npos) mouseOff = true;
    }
    const std::vector<std::pair<int64_t, int64_t>> expected = {
        {0xC1, 0}, {0xC1, 2},  // app1
        {0x26, 0}, {0x26, 2},  // up
        {0x0D, 0}, {0x0D, 2},  // the action key
        {0x41, 0}, {0x41, 2},  // a
        {0x10, 0}, {0x31, 0}, {0x31, 2}, {0x10, 2},  // ! is Shift and 1
    };
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(radioOn) << "the Bluetooth switch did not turn the radio on";
    EXPECT_TRUE(mouseOff) << "the mouse was not switched off";
}

// The device busy in the program's 25-second radio retry loop, then with a message box that
// waits for an answer: the window still takes input, and closing it ends the run cleanly.
TEST_F(LiveWindow, TheWindowAnswersWhileTheDeviceIsBusyAndClosingStillEndsCleanly) {
    struct Case {
        const char* name;
        std::string setup;
        const char* busyEvent;  // in the trace once the device is busy
    };
    const Case cases[] = {
        {"radio retry loop", std::string(kServiceOn).replace(std::string(kServiceOn).find("start"), 0, "radio fail 25\n"),
         "\"op\":\"set_mode\""},
        {"message box", std::string(kServiceOn).replace(std::string(kServiceOn).find("start"), 0, "fail driver.load\n") +
                            "wait 1s\n",
         "\"title\":\"Unable to connect\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.setup);
        std::string window = WaitForTitle("service off");
        ASSERT_NE(window, "") << ReadText(out_ / "handheld.log");
        EXPECT_TRUE(WaitForTraceText(c.busyEvent)) << "the device never got busy";
        Xdo({"key", "F10"});
        EXPECT_NE(WaitForTitle("stylus mode"), "") << "the window did not answer";
        Xdo({"key", "F10"});
        EXPECT_NE(WaitForTitle("mouse mode"), "") << "the window did not answer";
        // The device thread answers too: a screenshot of the busy device.
        Xdo({"key", "F12"});
        EXPECT_TRUE(WaitForScreenshot("live-01.png"));
        Close(window);
        EXPECT_NE(ReadText(out_ / "run" / "trace.jsonl").find(c.busyEvent), std::string::npos);
        live_.reset();
    }
}

}  // namespace

namespace {

// Without a display, or with one that does not answer, the live window says so in one line
// and ends with 2; nothing boots (and no window opens where nobody sees it).
TEST(LiveWithoutDisplay, SaysSoInOneLineAndExitsWithTwo) {
    struct Case {
        const char* name;
        std::vector<std::string> env;
        const char* said;
    };
    const Case cases[] = {
        {"no display", {"DISPLAY=", "WAYLAND_DISPLAY="}, "display"},
        // No server takes this number: the tests' own take the lowest free ones.
        {"a display nobody serves", {"DISPLAY=:65000", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, "DISPLAY=:65000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = fs::path(WANDERPAD_LIVE_OUT) / "WithoutDisplay";
        fs::remove_all(out);
        fs::create_directories(out);
        {
            live_test::Child live({WANDERPAD_HANDHELD, "live", "--out", (out / "run").string()}, c.env,
                                  out / "handheld.log");
            ASSERT_TRUE(live.Started());
            auto code = live.WaitExit(kPatience);
            ASSERT_TRUE(code);
            EXPECT_EQ(*code, 2);
        }
        const std::string said = ReadText(out / "handheld.log");
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(out / "run" / "device"));
    }
}

}  // namespace
