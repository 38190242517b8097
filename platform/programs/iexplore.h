// The device's web browser, \Windows\iexplore.exe (a built-in program).
//
// Its command line names one page, a device path (quotes and a "file://" prefix are
// dropped). It shows the page in a window of its own, titled with the page's title and
// showing that title above the page's text; a page that cannot be read shows why. The
// window closes like any other, and the browser ends with it.
#pragma once

#include <windows.h>

#include <string>

#include "platform/programs/iexplore_probe.h"

namespace ce {

class Device;

inline constexpr const WCHAR* kBrowserPath = u"\\Windows\\iexplore.exe";
inline constexpr const WCHAR* kBrowserClass = probe::kBrowserClass;

// Makes the browser part of the device: the built-in program and its ROM entry in \Windows.
void RegisterBrowser(Device& device);

namespace iexplore {

int BrowserMain(const std::u16string& commandLine);

// The page path a command line names.
std::u16string PagePath(const std::u16string& commandLine);

// What the probe sends: lParam a std::u16string* that receives the text shown below the
// title; TRUE when the window shows a page.
inline constexpr UINT kGetPageText = WM_APP + 0x110;

}  // namespace iexplore
}  // namespace ce
