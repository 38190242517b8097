// The Start menu: a small window under the taskbar's Start area listing what can be
// started. It closes when an entry is tapped or when another window comes forward.
#pragma once

#include <windows.h>

namespace ce {

inline constexpr const WCHAR* kStartMenuClass = u"StartMenu";
inline constexpr const WCHAR* kStartMenuTitle = u"Start";

// Opens the menu below the taskbar `bar` (its owner); null on failure.
HWND OpenStartMenu(HWND bar);

// The entries, top to bottom, each 24 pixels (×scale) high.
enum class StartEntry { Today, Settings };
inline constexpr StartEntry kStartEntries[] = {StartEntry::Today, StartEntry::Settings};
const WCHAR* StartEntryText(StartEntry entry);

}  // namespace ce
