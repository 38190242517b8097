// A device file read whole through the file API, as a built-in program or the shell reads one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace ce {

// False when the file cannot be opened or read, or holds more than `limit` bytes.
bool ReadWholeFile(LPCWSTR path, DWORD limit, std::vector<uint8_t>* bytes);

}  // namespace ce
