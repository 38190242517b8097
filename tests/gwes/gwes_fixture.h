// What the window-system tests share: a window procedure that writes down every message it
// receives (so a test compares the sequence with the one expected, as conformance tests of
// the window manager do), a fixture that registers its classes, and a pump.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "tests/support/device_fixture.h"

namespace gwes_test {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
    uint64_t time;
    WINDOWPOS pos{};  // a copy, for WM_WINDOWPOSCHANGING/CHANGED
};

class MessageLog {
public:
    void Add(const Seen& s) {
        std::lock_guard lock(mutex_);
        entries_.push_back(s);
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }
    std::vector<Seen> All() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    // The messages one window received, in order (every window when hwnd is null).
    std::vector<UINT> Of(HWND hwnd) const {
        std::vector<UINT> out;
        for (const auto& s : All())
            if (!hwnd || s.hwnd == hwnd) out.push_back(s.message);
        return out;
    }
    std::vector<Seen> Named(UINT message, HWND hwnd = nullptr) const {
        std::vector<Seen> out;
        for (const auto& s : All())
            if (s.message == message && (!hwnd || s.hwnd == hwnd)) out.push_back(s);
        return out;
    }

    // A test may answer some messages itself; nullopt leaves them to DefWindowProc.
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> answer;

private:
    mutable std::mutex mutex_;
    std::vector<Seen> entries_;
};

inline MessageLog& Log() {
    static MessageLog log;
    return log;
}

inline LRESULT CALLBACK LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Seen s{hwnd, message, wParam, lParam, GetCurrentThreadId(), ce::probe::Now()};
    if ((message == WM_WINDOWPOSCHANGED || message == WM_WINDOWPOSCHANGING) && lParam)
        s.pos = *reinterpret_cast<const WINDOWPOS*>(lParam);
    Log().Add(s);
    if (Log().answer)
        if (auto r = Log().answer(hwnd, message, wParam, lParam)) return *r;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline constexpr const WCHAR* kTestClass = u"TestWindow";
inline constexpr const WCHAR* kHoldClass = u"HoldWindow";  // asks for tap-and-hold

class GwesTest : public ce::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        Log().Clear();
        Log().answer = nullptr;
        WNDCLASSW wc{};
        wc.lpfnWndProc = LoggingProc;
        wc.cbWndExtra = 12;
        wc.lpszClassName = kTestClass;
        ASSERT_TRUE(RegisterClassW(&wc));
        wc.style = CS_TAPANDHOLD;
        wc.lpszClassName = kHoldClass;
        ASSERT_TRUE(RegisterClassW(&wc));
    }
    void TearDown() override {
        Log().answer = nullptr;
        DeviceTest::TearDown();
    }

    // Handles everything waiting for this thread, as a message loop would.
    static int Pump() { return ce::testing::PumpMessages(); }

    static HWND Make(DWORD style = WS_VISIBLE, const WCHAR* title = u"Test", HWND parent = nullptr,
                     int id = 0, const WCHAR* cls = kTestClass, DWORD exStyle = 0) {
        return CreateWindowExW(exStyle, cls, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, parent, HMENU(static_cast<uint32_t>(id)), nullptr, nullptr);
    }
    static HWND MakeAt(DWORD style, int x, int y, int w, int h, HWND parent = nullptr, int id = 0,
                       const WCHAR* cls = kTestClass) {
        return CreateWindowExW(0, cls, u"", style, x, y, w, h, parent, HMENU(static_cast<uint32_t>(id)),
                               nullptr, nullptr);
    }

    std::vector<ce::TraceEvent> Events(const char* name) { return device().TraceLog().EventsNamed(name); }
};

}  // namespace gwes_test
