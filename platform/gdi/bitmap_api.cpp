// Bitmaps: loading them from a module's resources and making them for drawing.
#include <string>

#include "ce/base.h"
#include "ce/gdi.h"
#include "ce/resources.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/drawing_target.h"
#include "platform/gdi/graphics.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/resources.h"

using namespace ce;

namespace {

// The screen's depth as GetDeviceCaps states it; pixels keep their full colour regardless.
constexpr int kScreenBits = 16;
// Larger than any screen of the device by far: a request beyond it cannot be met.
constexpr int kLargestSide = 4096;

// True means the caller must return null, with the last error already set. The size tests come
// first, so a request refused for its size never reaches the fault check.
bool FaultOrBadSize(Device& device, int width, int height) {
    if (width <= 0 || height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return true;
    }
    if (width > kLargestSide || height > kLargestSide ||
        device.Faults().Hit(fault::kBitmapCreate)) [[unlikely]] {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return true;
    }
    return false;
}

// Hands the bitmap over to the handle table under the current process's id; callers fill in the
// pixels beforehand, while no handle names the bitmap yet.
HBITMAP Publish(Device& device, std::shared_ptr<Bitmap> bitmap) {
    return HBITMAP(device.Handles().Insert(std::move(bitmap), CurrentProcessId()));
}

}  // namespace

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    uint32_t error = 0;
    ResourceBytes bytes = FindModuleResource(instance.value, name, RT_BITMAP, &error);
    if (!bytes.data) {
        SetLastError(error);
        return nullptr;
    }
    std::string why;
    // The decoder's explanation in `why` goes no further: the program sees only
    // ERROR_INVALID_DATA.
    auto bitmap = DecodeBitmapResource(bytes.data, bytes.size, &why);
    if (!bitmap) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return Publish(Device::Current(), std::move(bitmap));
}

// Width or height of 0 or less is refused (ERROR_INVALID_PARAMETER); so is a size no memory
// could hold, or any size while the fault "gdi.bitmap" is armed (ERROR_NOT_ENOUGH_MEMORY).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    Device& device = Device::Current();
    const DeviceContext* context = device.Handles().Borrow<DeviceContext>(dc.value);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    int bits = kScreenBits;
    // A memory context passes on the depth of its selected bitmap, so a new one, still holding the
    // 1 x 1 monochrome bitmap, yields a monochrome bitmap and not a 16-bit one. SelectObject
    // changes the selection under this same lock.
    if (context->IsMemory()) {
        std::lock_guard lock(device.Graphics().Mutex());
        if (const Bitmap* selected = context->SelectedBitmap()) bits = selected->BitsPerPixel();
    }
    if (FaultOrBadSize(device, width, height)) return nullptr;
    return Publish(device, device.Handles().Make<Bitmap>(width, height, bits, device.Graphics().Recycler()));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (planes != 1 ||
        (bitsPerPixel != 1 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Device& device = Device::Current();
    if (FaultOrBadSize(device, width, height)) return nullptr;
    auto bitmap = device.Handles().Make<Bitmap>(width, height, static_cast<int>(bitsPerPixel),
                                                device.Graphics().Recycler());
    if (bits) {
        const auto* data = static_cast<const uint8_t*>(bits);
        // Source rows are padded to whole 16-bit words: 10 pixels at 1 bit take 2 bytes, 3 pixels
        // at 24 bits take 10. The caller's buffer must hold this many bytes for each of `height`
        // rows, top row first.
        size_t stride = ((static_cast<size_t>(width) * bitsPerPixel + 15) / 16) * 2;
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = data + stride * static_cast<size_t>(y);
            for (int x = 0; x < width; ++x) {
                uint32_t rgb = 0;
                if (bitsPerPixel == 1) {
                    // The leftmost pixel is the byte's highest bit: x = 10 reads byte 1, shifted
                    // right by 5. A set bit is white.
                    rgb = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
                } else if (bitsPerPixel == 16) {
                    unsigned v = row[x * 2] | row[x * 2 + 1] << 8;
                    // Each 5-6-5 field is scaled so that its maximum becomes 255, rounding down:
                    // 0x8410 holds 16, 32, 16 and gives 131, 129, 131, or 0x838183.
                    rgb = ((v >> 11) & 31) * 255 / 31 << 16 | ((v >> 5) & 63) * 255 / 63 << 8 |
                          (v & 31) * 255 / 31;
                } else {
                    const uint8_t* px = row + static_cast<size_t>(x) * (bitsPerPixel / 8);
                    // Bytes are stored blue, green, red; at 32 bits the fourth is ignored.
                    rgb = static_cast<uint32_t>(px[2]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[0];
                }
                bitmap->Set(x, y, rgb);
            }
        }
    }
    return Publish(device, std::move(bitmap));
}
