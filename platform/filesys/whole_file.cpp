/*
 * Opens a device file, checks its size against the limit before allocating, and reads it in one
 * call, closing the handle whether or not that worked.
 */
#include "platform/filesys/whole_file.h"

namespace ce {

bool ReadWholeFile(LPCWSTR path, DWORD limit, std::vector<uint8_t>* bytes) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(file, nullptr);
    bool ok = size != 0xFFFFFFFF && size <= limit;
    if (ok) {
        bytes->resize(size);
        DWORD read = 0;
        // An empty file succeeds without a read; a short read fails.
        ok = size == 0 || (ReadFile(file, bytes->data(), size, &read, nullptr) && read == size);
    }
    CloseHandle(file);
    return ok;
}

}  // namespace ce
