// What the Bluetooth tests share: a window whose procedure writes down every mouse report
// it receives (with the message's device time), and the steps that bring the mouse's link
// up the way the program does it.
#pragma once

#include <windows.h>

#include <mutex>
#include <vector>

#include "platform/probe/bluetooth_probe.h"
#include "tests/support/device_fixture.h"

namespace bt_test {

inline constexpr const WCHAR* kDriverKey = u"Software\\Microsoft\\Bluetooth\\Hid\\Instance";
inline constexpr const WCHAR* kClassKey = u"Software\\Microsoft\\Bluetooth\\Hid\\Hid_Class";
inline constexpr const WCHAR* kReportMessageName = u"Wanderpad.Halvern.Data";

struct Received {
    HWND hwnd;
    uint32_t wParam;
    uint32_t lParam;
    uint64_t time;
};

class ReportLog {
public:
    void Add(const Received& r) {
        std::lock_guard lock(mutex_);
        entries_.push_back(r);
    }
    std::vector<Received> All() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }
    UINT message = 0;

private:
    mutable std::mutex mutex_;
    std::vector<Received> entries_;
};

inline ReportLog& Reports() {
    static ReportLog log;
    return log;
}

inline LRESULT CALLBACK ReportProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message && message == Reports().message) {
        Reports().Add({hwnd, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam),
                       static_cast<uint32_t>(GetMessageTime())});
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class BluetoothTest : public ce::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        Reports().Clear();
        Reports().message = RegisterWindowMessageW(kReportMessageName);
        ASSERT_NE(Reports().message, 0u);
        WNDCLASSW wc{};
        wc.lpfnWndProc = ReportProc;
        wc.lpszClassName = u"ReportWindow";
        ASSERT_TRUE(RegisterClassW(&wc));
        window_ = MakeWindow();
        ASSERT_TRUE(window_);
    }

    static HWND MakeWindow() {
        return CreateWindowExW(0, u"ReportWindow", u"Reports", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    }

    // Dispatches everything queued for this thread; the number of messages handled.
    static int Pump() { return ce::testing::PumpMessages(); }

    static HANDLE Activate() { return ActivateDeviceEx(kDriverKey, nullptr, 0, (LPVOID)kClassKey); }

    // Opens "BHI0:" and names `hwnd` with control code 15, as the program does: the handle's
    // value itself in place of the input buffer, input length 4.
    static bool SetReportWindow(HWND hwnd) {
        HANDLE h = CreateFileW(u"BHI0:", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const BOOL ok =
            DeviceIoControl(h, 15, (LPVOID)(UINT_PTR)(DWORD)hwnd, 4, nullptr, 0, nullptr, nullptr);
        CloseHandle(h);
        return ok;
    }

    // Radio on, mouse paired, driver installed and loaded, reports sent to `hwnd`.
    void BringLinkUp(HWND hwnd) {
        ce::probe::bt::SwitchRadioOn();
        ce::probe::bt::PairMouse();
        ce::probe::bt::InstallHidDriver();
        instance_ = Activate();
        ASSERT_TRUE(instance_);
        ASSERT_TRUE(SetReportWindow(hwnd));
        ASSERT_TRUE(ce::probe::bt::MouseConnected()) << ce::probe::bt::DropReason();
    }

    std::vector<ce::TraceEvent> Events(const char* name) { return device().TraceLog().EventsNamed(name); }

    HWND window_{};
    HANDLE instance_{};  // the driver instance BringLinkUp loaded
};

}  // namespace bt_test
