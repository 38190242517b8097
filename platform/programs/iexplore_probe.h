// The device's browser as a test or the runner sees it: its window class, and the text of
// the page its window shows.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace ce::probe {

inline constexpr const WCHAR* kBrowserClass = u"IExplore";

// The text below the title in the browser window `browser`; none when it shows no page.
std::optional<std::u16string> BrowserPageText(HWND browser);

}  // namespace ce::probe
