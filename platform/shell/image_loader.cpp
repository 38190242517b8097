// SHLoadImageFile: a picture file of the object store into a new bitmap of the caller.
#include <windows.h>
#include <aygshell.h>

#include <vector>

#include "platform/filesys/whole_file.h"
#include "platform/gdi/image_file.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"

namespace {

// Larger than any picture the loader decodes (4096 × 4096 at 24 bits, uncompressed).
constexpr DWORD kLargestFile = 64u * 1024 * 1024;

}  // namespace

HBITMAP SHLoadImageFile(LPCWSTR fileName) {
    if (!fileName) return HBITMAP();
    std::vector<uint8_t> bytes;
    if (!ce::ReadWholeFile(fileName, kLargestFile, &bytes)) return HBITMAP();
    std::string why;
    auto bitmap = ce::DecodeImageFile(fileName, bytes, &why);
    if (!bitmap) {
        SetLastError(ERROR_INVALID_DATA);
        return HBITMAP();
    }
    return HBITMAP(ce::Device::Current().Handles().Insert(std::move(bitmap), ce::CurrentProcessId()));
}
