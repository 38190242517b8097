// Cursors. The shell shows no pointer, but programs still name the system's cursors for
// their window classes; those are small arrow images like the desktop's.
#include <vector>

#include "ce/base.h"
#include "ce/user.h"
#include "platform/gdi/icon.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"

using namespace ce;

namespace {

constexpr uint16_t kArrow = 32512;
constexpr uint16_t kWait = 32514;

// A 12 x 19 arrow: black outline, white inside, transparent around it.
std::shared_ptr<Icon> MakeArrow() {
    const int w = 12, h = 19;
    std::vector<uint32_t> pixels(w * h, 0);
    for (int y = 0; y < h; ++y) {
        int right = y < 12 ? y : 12 - (y - 12) * 2;
        for (int x = 0; x <= right && x < w; ++x) {
            bool edge = x == 0 || x == right || y == h - 1;
            pixels[y * w + x] = edge ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
    return std::make_shared<Icon>(w, h, std::move(pixels));
}

}  // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (instance || !IS_INTRESOURCE(name)) {
        // Programs of this device carry no cursor resources.
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    auto id = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
    if (id != kArrow && id != kWait) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return HCURSOR(Device::Current().Handles().Insert(MakeArrow(), CurrentProcessId()));
}

BOOL DestroyCursor(HCURSOR cursor) {
    Device& d = Device::Current();
    if (!d.Handles().Get<Icon>(cursor.value)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return d.Handles().Close(cursor.value) ? TRUE : FALSE;
}
