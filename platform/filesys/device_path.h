// Device paths as programs write them ("\Windows\ctlpnl.exe", "Windows/ctlpnl.exe"): checked,
// split into names and compared without regard to case, before any host file is touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ce/base.h"

namespace ce {

// The longest name one folder entry may have on the host, in UTF-8 bytes.
inline constexpr size_t kMaxHostNameBytes = 255;

// Names compare as the device compares them, by the runtime's rule (FoldCase, EqualsNoCase).
// Orders names case-insensitively, ties broken by the exact units so the order is total.
bool PathNameLess(std::u16string_view a, std::u16string_view b);

// ERROR_SUCCESS when `name` may be one name of a path: not empty, no control characters and
// none of <>:"|?* (wildcards allowed when asked), short enough for the host.
DWORD CheckPathName(std::u16string_view name, bool allowWildcards = false);

// Splits a device path into its names, from the root. "/" separates like "\", a path without
// a leading separator starts at the root (there is no current folder), "." names are dropped
// and ".." steps back. Errors, chosen so a program can tell what was wrong:
//   ERROR_PATH_NOT_FOUND        empty path; "\\server\..." (no network redirector here)
//   ERROR_FILENAME_EXCED_RANGE  MAX_PATH units or more, or a name too long for the host
//   ERROR_INVALID_NAME          NUL or control characters, <>:"|?* (so also "C:\..." drives)
//   ERROR_ACCESS_DENIED         ".." that would climb above the root of the store
DWORD SplitDevicePath(std::u16string_view path, std::vector<std::u16string>* names);

// "\name\name", or "\" for the root.
std::u16string JoinDevicePath(const std::vector<std::u16string>& names);

}  // namespace ce
