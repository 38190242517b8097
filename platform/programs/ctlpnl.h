// The device's control-panel host, \Windows\ctlpnl.exe (a built-in program).
//
// With no command line it is the Settings screen: it loads every .cpl library in \Windows,
// lists each applet as an entry (a child window of the "Settings" window, text = the
// applet's name) and opens an entry when it is tapped; closing the window sends CPL_STOP
// and CPL_EXIT to every library and releases it.
//
// With "library.cpl,N[,extra]" it opens applet N of that library without listing (a bare
// file name is found in \Windows; no N means applet 0). The extra text goes to the applet
// with CPL_STARTWPARMS (cplmain.cpl takes it as a page number: "cplmain.cpl,23,1" is the
// Bluetooth device list); an applet that does not handle it is opened with CPL_DBLCLK.
// The host ends once the applet returns.
#pragma once

#include <windows.h>

#include <string>

namespace ce {

class Device;

inline constexpr const WCHAR* kControlPanelPath = u"\\Windows\\ctlpnl.exe";
inline constexpr const WCHAR* kSettingsClass = u"CtlPnl";
inline constexpr const WCHAR* kSettingsTitle = u"Settings";

// Makes the host and cplmain.cpl part of the device: the built-in program, the library of
// the system image, and their ROM entries in \Windows.
void RegisterControlPanel(Device& device);

namespace ctlpnl {

// The host's entry point.
int HostMain(const std::u16string& commandLine);

// What a command line names.
struct Target {
    std::u16string library;
    int applet = 0;
    bool hasExtra = false;
    std::u16string extra;
};
// False for text that names no applet (empty library name, an index that is no number).
bool ParseTarget(const std::u16string& commandLine, Target* target);

// Messages of the Settings window for the probe (same process or not, by SendMessageW).
// kDescribeEntry: wParam the entry's position, lParam a ControlPanelEntry* to fill; TRUE
// when there is such an entry.
inline constexpr UINT kDescribeEntry = WM_APP + 0x100;
// Child window ids of the entries: the first entry's id, then one more per entry.
inline constexpr int kFirstEntryId = 1000;

}  // namespace ctlpnl
}  // namespace ce
