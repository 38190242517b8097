// What the control-panel tests share: a device with the fixture applet libraries at hand,
// the host started and waited for, and readers for the trace and the recording applet.
#pragma once

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/filesys/object_store.h"
#include "platform/kernel/kernel.h"
#include "platform/programs/cplmain.h"
#include "platform/programs/ctlpnl.h"
#include "platform/programs/ctlpnl_probe.h"
#include "tests/support/device_fixture.h"

namespace controlpanel_test {

struct Skip {
    std::string library;
    int64_t applet;  // -1 for the whole library
    std::string reason;
    bool operator==(const Skip&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Skip& s) {
    return out << "{" << s.library << ", " << s.applet << ", " << s.reason << "}";
}

class ControlPanelTest : public ce::testing::DeviceTest {
protected:
    void Install(const std::string& library) {
        InstallModule(library, u"\\Windows\\" + ce::Utf8ToUtf16(library));
    }

    // Starts the host; 0 when it could not start.
    uint32_t StartHost(const std::u16string& commandLine = u"") {
        uint32_t error = 0;
        uint32_t pid = ce::probe::StartProgram(ce::kControlPanelPath, commandLine, &error);
        EXPECT_NE(pid, 0u) << "error " << error;
        return pid;
    }

    // The Settings window once it shows its entries.
    HWND WaitForSettings() {
        HWND settings = nullptr;
        ce::probe::RunUntil(
            [&] {
                settings = FindWindowW(ce::kSettingsClass, ce::kSettingsTitle);
                return settings && IsWindowVisible(settings);
            },
            5000);
        return settings;
    }

    // A visible top-level window titled `title`.
    static HWND WaitForWindow(const WCHAR* title) {
        HWND hwnd = nullptr;
        ce::probe::RunUntil(
            [&] {
                hwnd = FindWindowW(nullptr, title);
                return hwnd && IsWindowVisible(hwnd);
            },
            5000);
        return hwnd;
    }

    static std::u16string Text(HWND hwnd) {
        WCHAR text[256];
        int n = GetWindowTextW(hwnd, text, 256);
        return std::u16string(text, n > 0 ? n : 0);
    }

    static std::vector<std::u16string> ChildTexts(HWND parent) {
        std::vector<std::u16string> texts;
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            texts.push_back(Text(child));
        return texts;
    }

    static HWND ChildWithText(HWND parent, const std::u16string& text) {
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (Text(child) == text) return child;
        return nullptr;
    }

    std::vector<Skip> Skips() {
        std::vector<Skip> out;
        for (const auto& e : device().TraceLog().EventsNamed("controlpanel"))
            if (e.Text("op") == "skip")
                out.push_back(
                    {e.Has("library") ? e.Text("library") : "", e.Has("applet") ? e.Number("applet") : -1,
                     e.Text("reason")});
        return out;
    }

    std::vector<ce::TraceEvent> Ops(const std::string& op) {
        std::vector<ce::TraceEvent> out;
        for (const auto& e : device().TraceLog().EventsNamed("controlpanel"))
            if (e.Text("op") == op) out.push_back(e);
        return out;
    }

    // The lines goodcpl.cpl wrote, in order.
    std::vector<std::string> Recorded() {
        std::vector<std::string> lines;
        auto text = device().Store().ReadAll(u"\\goodcpl.log");
        if (!text) return lines;
        std::istringstream in(*text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Closes the window as the user does and returns the host's exit code.
    int64_t CloseAndWait(HWND hwnd, uint32_t pid) {
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return ce::probe::WaitForExit(pid, 5000);
    }
};

}  // namespace controlpanel_test
