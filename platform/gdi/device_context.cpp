#include "platform/gdi/device_context.h"

#include "ce/gdi.h"
#include "ce/user.h"
#include "platform/gdi/color.h"
#include "platform/gdi/drawing_target.h"
#include "platform/gdi/graphics.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"

using namespace ce;

DeviceContext::~DeviceContext() {
    // Only counters change here: a context may end inside the handle table's lock.
    Release(bitmap_);
    Release(brush_);
    Release(pen_);
    Release(font_);
}

namespace ce {

// A new context holds the white brush, the black pen and the system font, and a memory
// context the 1 x 1 monochrome bitmap, as on the device.
HDC NewDeviceContext(DeviceContext::Target target, uint32_t window, const RECT* limit) {
    return NewDeviceContext(Device::Current(), target, window, limit);
}

HDC NewDeviceContext(Device& device, DeviceContext::Target target, uint32_t window, const RECT* limit) {
    uint32_t pid = CurrentProcessId();
    auto& handles = device.Handles();
    // The graphics facility keeps these for its lifetime, longer than any drawing call.
    const Graphics::FirstObjects& first = device.Graphics().First();
    auto dc = handles.Make<DeviceContext>(
        target, window, pid,
        DeviceContext::FirstObjects{first.brushHandle, first.penHandle, first.fontHandle, first.bitmapHandle,
                                    first.brush.get(), first.pen.get(), first.font.get(), first.bitmap.get()});
    if (limit) dc->LimitTo(*limit);
    return HDC(handles.Insert(std::move(dc), pid));
}

}  // namespace ce

namespace {

// A context the fault plan refuses: out of memory, as the device says when it has none left.
bool RefusedContext(Device& device) {
    if (!device.Faults().Hit(fault::kDcCreate)) [[likely]]
        return false;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return true;
}

HDC WindowContext(HWND hwnd, DeviceContext::Target target) {
    Device& device = Device::Current();
    if (RefusedContext(device)) return nullptr;
    if (hwnd) {
        auto& ws = Gwes();
        auto lock = ws.Lock();
        if (!ws.Find(hwnd.value)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    return NewDeviceContext(device, hwnd ? target : DeviceContext::Target::Screen, hwnd.value, nullptr);
}

// The drawing state of a context, changed under the graphics lock.
template <class F>
auto WithState(HDC handle, F change, decltype(change(std::declval<DeviceContext&>())) failed) {
    auto dc = FindDC(handle);
    if (!dc) return failed;
    std::lock_guard lock(Gdi().Mutex());
    return change(*dc);
}

}  // namespace

// Drawing on a window's context changes only what of the window shows on the screen at the
// time of each call; a window hidden behind others draws on its visible part only.
HDC GetDC(HWND hwnd) {
    return WindowContext(hwnd, DeviceContext::Target::Client);
}

HDC GetWindowDC(HWND hwnd) {
    return WindowContext(hwnd, DeviceContext::Target::Window);
}

// 1 when the context was released; 0 for a handle that is not a device context, a memory
// context (DeleteDC ends those), or one obtained for another window.
int ReleaseDC(HWND hwnd, HDC dc) {
    bool closed = Device::Current().Handles().CloseIf(dc.value, [&](KernelObject& object, HandleKind kind) {
        if (kind != HandleKind::DeviceContext) return false;
        const auto& context = static_cast<const DeviceContext&>(object);
        return !context.IsMemory() && (!hwnd || context.Window() == hwnd.value);
    });
    return closed ? 1 : 0;
}

// Every context on the device reports the screen it ends up on: a 16-bit colour panel of
// 96 dots per inch (192 on a VGA screen). The framebuffer keeps each pixel's full 24-bit
// colour all the same, so what a program draws reads back exactly.
int GetDeviceCaps(HDC dc, int index) {
    auto& ws = Gwes();
    if (!ws.Dev().Handles().Borrow<DeviceContext>(dc.value)) {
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

HDC CreateCompatibleDC(HDC dc) {
    Device& device = Device::Current();
    if (dc && !device.Handles().Borrow<DeviceContext>(dc.value)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (RefusedContext(device)) return nullptr;
    return NewDeviceContext(device, DeviceContext::Target::Memory, 0, nullptr);
}

BOOL DeleteDC(HDC dc) {
    bool closed = Device::Current().Handles().CloseIf(dc.value, [](KernelObject& object, HandleKind kind) {
        return kind == HandleKind::DeviceContext && static_cast<const DeviceContext&>(object).IsMemory();
    });
    if (!closed) SetLastError(ERROR_INVALID_HANDLE);
    return closed ? TRUE : FALSE;
}

namespace {

// A context's first objects are held as plain pointers (the graphics facility keeps them,
// even when their handles are closed); any other object is shared, so it lives while a
// context holds it whatever happens to its handle.
bool IsFirstObject(const Graphics::FirstObjects& first, const KernelObject& object) {
    return &object == first.bitmap.get() || &object == first.brush.get() || &object == first.pen.get() ||
           &object == first.font.get();
}

template <class T>
uint32_t Select(DeviceContext& context, uint32_t handle, const HandleTable::Borrowed& entry,
                std::shared_ptr<KernelObject>& kept) {
    if (!kept) return context.SelectStock(handle, static_cast<T*>(entry.object));
    return context.SelectShared(handle, std::static_pointer_cast<T>(std::move(kept)));
}

}  // namespace

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    Device& device = Device::Current();
    Graphics& g = device.Graphics();
    const Graphics::FirstObjects& first = g.First();
    HandleTable::Borrowed entry;
    std::shared_ptr<KernelObject> kept;
    DeviceContext* context = device.Handles().BorrowWith<DeviceContext>(
        dc.value, object.value, entry, kept,
        [&](const KernelObject& found, HandleKind kind) { return IsGdiKind(kind) && !IsFirstObject(first, found); });
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // No graphics lock: only the running device thread selects, draws or deletes, and the
    // screen's readers on host threads look at the framebuffer alone.
    switch (entry.kind) {
        case HandleKind::Bitmap: {
            const auto& bitmap = static_cast<const Bitmap&>(*entry.object);
            // A bitmap is drawn on through one memory context at a time; the stock 1 x 1 bitmap
            // that every memory context starts with is the exception.
            bool elsewhere = bitmap.SelectedCount() > 0 && context->SelectedBitmap() != &bitmap;
            if (!context->IsMemory() || (elsewhere && !bitmap.IsStock())) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
            return HGDIOBJ(Select<Bitmap>(*context, object.value, entry, kept));
        }
        case HandleKind::Brush:
            return HGDIOBJ(Select<Brush>(*context, object.value, entry, kept));
        case HandleKind::Pen:
            return HGDIOBJ(Select<Pen>(*context, object.value, entry, kept));
        case HandleKind::Font:
            return HGDIOBJ(Select<Font>(*context, object.value, entry, kept));
        default:
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
    }
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    return WithState(
        dc, [&](DeviceContext& c) { return std::exchange(c.textColor, color & 0xFFFFFF); }, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc) {
    return WithState(
        dc, [](DeviceContext& c) { return c.textColor; }, CLR_INVALID);
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
    return WithState(
        dc, [&](DeviceContext& c) { return std::exchange(c.bkColor, color & 0xFFFFFF); }, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc) {
    return WithState(
        dc, [](DeviceContext& c) { return c.bkColor; }, CLR_INVALID);
}

int SetBkMode(HDC dc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WithState(
        dc, [&](DeviceContext& c) { return std::exchange(c.bkMode, mode); }, 0);
}
int GetBkMode(HDC dc) {
    return WithState(
        dc, [](DeviceContext& c) { return c.bkMode; }, 0);
}

int SetStretchBltMode(HDC dc, int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WithState(
        dc, [&](DeviceContext& c) { return std::exchange(c.stretchMode, mode); }, 0);
}
int GetStretchBltMode(HDC dc) {
    return WithState(
        dc, [](DeviceContext& c) { return c.stretchMode; }, 0);
}
