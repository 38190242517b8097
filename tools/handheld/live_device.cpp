#include "tools/handheld/live_device.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "platform/bluetooth/mouse_report.h"
#include "platform/probe/bluetooth_probe.h"
#include "platform/probe/device_session.h"
#include "platform/probe/keyboard_probe.h"
#include "platform/probe/probe.h"
#include "platform/probe/screen_probe.h"
#include "platform/probe/window_probe.h"
#include "tools/handheld/facilities.h"

namespace handheld {

namespace bt = ce::probe::bt;

namespace {

constexpr uint64_t kReportGapMs = 8;     // the mouse's fastest pace: 125 reports a second
constexpr uint64_t kTickMs = 2;          // how often the device thread looks at the bridge
constexpr uint64_t kFrameCheckMs = 250;  // a full look at the screen at least this often
constexpr uint64_t kServiceCheckMs = 200;
constexpr auto kSettleLimit = std::chrono::milliseconds(10000);  // real time
// On real time a program's short sleeps (a double click's) look like rest: the device counts
// as done with what it was given once neither its trace nor its screen changed for this long.
constexpr uint64_t kQuietMs = 300;
constexpr uint64_t kQuietLimitMs = 10000;
constexpr int kStopButton = 804;  // the page's Stop button: enabled while service runs

// The normalised absolute coordinate that lands on pixel `p` of a side of `size` pixels.
DWORD Absolute(int p, int size) {
    return static_cast<DWORD>((int64_t{p} * 65536 + size - 1) / size);
}

}  // namespace

LiveDevice::LiveDevice(LiveBridge& bridge, std::filesystem::path out, bool quiet)
    : bridge_(bridge), out_(std::move(out)), quiet_(quiet) {}

void LiveDevice::Run(ce::probe::DeviceSession& session) {
    session_ = &session;
    PublishScreen();
    PublishStatus();
    while (!bridge_.StopRequested()) {
        for (const LiveCommand& c : bridge_.TakeCommands()) Apply(c);
        SendReport();
        PublishScreen();
        PublishStatus();
        ce::probe::RunFor(kTickMs);
    }
    // The window has closed: what the person did before still reaches the device.
    for (const LiveCommand& c : bridge_.TakeCommands()) Apply(c);
    Drain();
}

void LiveDevice::Apply(const LiveCommand& c) {
    using Kind = LiveCommand::Kind;
    switch (c.kind) {
        case Kind::StylusDown:
            Stylus(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, c.x, c.y);
            break;
        case Kind::StylusMove:
            Stylus(MOUSEEVENTF_MOVE, c.x, c.y);
            break;
        case Kind::StylusUp:
            Stylus(MOUSEEVENTF_LEFTUP, c.x, c.y);
            break;
        case Kind::KeyDown:
            keybd_event(static_cast<BYTE>(c.vk), 0, 0, 0);
            break;
        case Kind::KeyUp:
            keybd_event(static_cast<BYTE>(c.vk), 0, KEYEVENTF_KEYUP, 0);
            break;
        case Kind::Text:
            Type(c.ch);
            break;
        case Kind::RadioToggle:
            bt::SetRadioMode(bt::RadioMode() == 0 ? 1 : 0);
            break;
        case Kind::MouseToggle:
            if (bt::DropReason() == "mouse off")
                bt::ConnectMouse();
            else
                bt::DisconnectMouse();
            break;
        case Kind::Screenshot:
            Screenshot();
            break;
    }
}

void LiveDevice::Stylus(uint32_t flags, int x, int y) {
    const SIZE size = ce::probe::ScreenSize();
    if (size.cx <= 0 || size.cy <= 0) return;
    x = std::clamp(x, 0, static_cast<int>(size.cx) - 1);
    y = std::clamp(y, 0, static_cast<int>(size.cy) - 1);
    mouse_event(MOUSEEVENTF_ABSOLUTE | flags, Absolute(x, size.cx), Absolute(y, size.cy), 0, 0);
}

// Through the key that types the character, with Shift when it needs it; a character no key
// types goes in as the input panel sends it (a pair of surrogates beyond 16 bits).
void LiveDevice::Type(char32_t ch) {
    if (ch <= 0xFFFF) {
        if (auto key = ce::probe::KeyFor(static_cast<char16_t>(ch))) {
            if (key->shift) keybd_event(VK_SHIFT, 0, 0, 0);
            keybd_event(key->vk, 0, 0, 0);
            keybd_event(key->vk, 0, KEYEVENTF_KEYUP, 0);
            if (key->shift) keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
            return;
        }
        ce::probe::SendCharacter(static_cast<char16_t>(ch));
        return;
    }
    if (ch > 0x10FFFF) return;
    ch -= 0x10000;
    ce::probe::SendCharacter(static_cast<char16_t>(0xD800 + (ch >> 10)));
    ce::probe::SendCharacter(static_cast<char16_t>(0xDC00 + (ch & 0x3FF)));
}

// A screenshot shows the device after everything done before the key: the reports still
// waiting go first.
void LiveDevice::Screenshot() {
    Drain();
    char name[32];
    std::snprintf(name, sizeof name, "live-%02d.png", ++screenshots_);
    std::string why = SaveScreenshot(out_ / name);
    if (!why.empty())
        std::fprintf(stderr, "handheld: %s\n", why.c_str());
    else if (!quiet_)
        std::printf("handheld: screenshot %s\n", (out_ / name).string().c_str());
    std::fflush(stdout);
    PublishStatus();
}

bool LiveDevice::SendReport() {
    const uint64_t now = ce::probe::Now();
    if (now < nextReport_ || bt::PendingReports() > 0) return false;
    auto report = bridge_.NextReport();
    if (!report) return false;
    const ce::WireReport wire = ce::EncodeReport(report->dx, report->dy, report->wheel, report->buttons);
    nextReport_ = bt::SendNow(wire.wParam, wire.lParam) + kReportGapMs;
    return true;
}

void LiveDevice::Drain() {
    while (!bridge_.FeedIdle() || bt::PendingReports() > 0) {
        SendReport();
        PublishScreen();
        ce::probe::RunFor(kTickMs);
    }
    const uint64_t giveUp = ce::probe::Now() + kQuietLimitMs;
    for (;;) {
        session_->Settle(kSettleLimit);
        const size_t events = session_->TraceLog().Count();
        const uint64_t writes = ce::probe::ScreenCounters().bytesWritten;
        for (uint64_t quiet = ce::probe::Now() + kQuietMs; ce::probe::Now() < quiet;) {
            PublishScreen();
            ce::probe::RunFor(kTickMs);
        }
        if (ce::probe::Now() >= giveUp ||
            (session_->TraceLog().Count() == events && ce::probe::ScreenCounters().bytesWritten == writes))
            break;
    }
    PublishScreen();
}

void LiveDevice::PublishScreen() {
    const uint64_t now = ce::probe::Now();
    const uint64_t writes = ce::probe::ScreenCounters().bytesWritten;
    const SIZE size = ce::probe::ScreenSize();
    const bool resized = size.cx != shownWidth_ || size.cy != shownHeight_;
    if (writes == seenWrites_ && !resized && now < nextGrab_) return;
    seenWrites_ = writes;
    nextGrab_ = now + kFrameCheckMs;
    std::vector<COLORREF> pixels = ce::probe::ScreenPixels(RECT{0, 0, size.cx, size.cy});
    std::vector<uint32_t> rgb(pixels.size());
    // COLORREF keeps red in the low byte.
    for (size_t i = 0; i < pixels.size(); ++i)
        rgb[i] = (pixels[i] & 0xFF) << 16 | (pixels[i] & 0xFF00) | (pixels[i] >> 16 & 0xFF);
    if (!resized && rgb == shown_) return;
    shown_ = rgb;
    shownWidth_ = size.cx;
    shownHeight_ = size.cy;
    LiveFrame frame;
    frame.width = size.cx;
    frame.height = size.cy;
    frame.pixels = std::move(rgb);
    bridge_.Publish(std::move(frame));
}

void LiveDevice::PublishStatus() {
    const uint64_t now = ce::probe::Now();
    if (now >= nextService_) {
        service_ = ServiceRuns();
        nextService_ = now + kServiceCheckMs;
    }
    LiveStatus status;
    status.booted = true;
    status.deviceMs = now;
    status.service = service_;
    status.radioOn = bt::RadioMode() != 0;
    status.mouseOn = bt::DropReason() != "mouse off";
    bridge_.Publish(status);
}

// Service runs while the program's page offers Stop, as the person would see it there.
bool LiveDevice::ServiceRuns() const {
    const auto windows = ce::probe::Windows();
    std::map<uint32_t, const ce::probe::WindowSnapshot*> byHandle;
    for (const auto& w : windows) byHandle[w.hwnd.value] = &w;
    for (const auto& w : windows) {
        if (w.topLevel || w.id != kStopButton || !w.enabled) continue;
        auto top = byHandle.find(w.topLevelWindow.value);
        if (top != byHandle.end() && top->second->className == u"HALVERN.Wanderpad") return true;
    }
    return false;
}

}  // namespace handheld
