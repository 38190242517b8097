// cplmain.cpl, the device's system applet library: the entries of the Settings screen
// (owner information, sounds, clock, memory, power, ... and Bluetooth at index 23). It is a
// library of the system image: LoadLibraryW("cplmain.cpl") maps it in any process and
// GetProcAddress finds its CPlApplet.
#pragma once

#include <windows.h>
#include <cpl.h>

#include <memory>

namespace ce {

struct BuiltinLibrary;

namespace cplmain {

inline constexpr const WCHAR* kLibraryName = u"cplmain.cpl";
inline constexpr const WCHAR* kLibraryPath = u"\\Windows\\cplmain.cpl";
inline constexpr int kBluetoothApplet = 23;
inline constexpr int kBluetoothDevicesPage = 1;

// The library's exports, for the loader.
std::shared_ptr<const BuiltinLibrary> Library();

// The library's CPlApplet. CPL_DBLCLK opens the applet's first page and CPL_STARTWPARMS
// (extra text: the page number in decimal) a given page; both return once the page is
// closed. A page number the applet does not have leaves CPL_STARTWPARMS unhandled (FALSE).
LONG CALLBACK CPlApplet(HWND hwndCpl, UINT message, LPARAM lParam1, LPARAM lParam2);

// The Bluetooth applet's pages: 0 the radio, 1 the paired devices.
DWORD RunBluetoothPage(int page);

}  // namespace cplmain
}  // namespace ce
