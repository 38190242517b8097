// Painting a window: BeginPaint takes the window's update rectangle (validating it), hands
// out a context confined to it and to what of the window shows, and has the background
// erased first when the invalidation asked for it; EndPaint gives the context back.
#include "ce/gdi.h"
#include "ce/user.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/painting.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"

using namespace ce;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    auto& ws = Gwes();
    if (!paint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RECT update{};
    bool erase = false;
    if (!ws.TakeUpdate(hwnd.value, &update, &erase)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HDC dc = NewDeviceContext(DeviceContext::Target::Client, hwnd.value, &update);
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->rcPaint = update;
    // fErase tells the program that the background is still to be erased.
    if (erase)
        paint->fErase = ws.Send(hwnd.value, WM_ERASEBKGND, static_cast<WPARAM>(dc.value), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    return ReleaseDC(hwnd, paint->hdc) ? TRUE : FALSE;
}

namespace ce {

LRESULT DefaultPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
    return 0;
}

LRESULT DefaultEraseBackground(HWND hwnd, HDC dc) {
    HBRUSH brush;
    {
        auto& ws = Gwes();
        auto lock = ws.Lock();
        auto w = ws.Find(hwnd.value);
        if (!w || !w->cls) return 0;
        brush = w->cls->info.hbrBackground;
    }
    if (!brush) return 0;
    RECT client{};
    if (!GetClientRect(hwnd, &client)) return 0;
    return FillRect(dc, &client, brush) ? 1 : 0;
}

}  // namespace ce
