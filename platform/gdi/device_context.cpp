#include "platform/gdi/device_context.h"

#include "ce/gdi.h"
#include "ce/user.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"

using namespace ce;

HDC GetDC(HWND hwnd) {
    auto& ws = Gwes();
    if (hwnd) {
        auto lock = ws.Lock();
        if (!ws.Find(hwnd.value)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    uint32_t pid = CurrentProcessId();
    return HDC(ws.Dev().Handles().Insert(std::make_shared<DeviceContext>(hwnd.value, pid), pid));
}

// 1 when the context was released; 0 for a handle that is not a device context or that was
// obtained for another window.
int ReleaseDC(HWND hwnd, HDC dc) {
    Device& device = Gwes().Dev();
    auto context = device.Handles().Get<DeviceContext>(dc.value);
    if (!context || (hwnd && context->Window() != hwnd.value)) return 0;
    return device.Handles().Close(dc.value) ? 1 : 0;
}

// Every context on the device reports the screen it ends up on: a 16-bit colour panel of
// 96 dots per inch (192 on a VGA screen).
int GetDeviceCaps(HDC dc, int index) {
    auto& ws = Gwes();
    if (!ws.Dev().Handles().Get<DeviceContext>(dc.value)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto lock = ws.Lock();
    const Display& d = ws.display;
    switch (index) {
        case DRIVERVERSION:
            return 0x0420;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZRES:
            return d.Width();
        case VERTRES:
            return d.Height();
        case HORZSIZE:
            return d.Width() * 254 / (d.Dpi() * 10);
        case VERTSIZE:
            return d.Height() * 254 / (d.Dpi() * 10);
        case BITSPIXEL:
            return 16;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return d.Dpi();
        case COLORRES:
            return 16;
        case SIZEPALETTE:
            return 0;
        default:
            return 0;
    }
}
