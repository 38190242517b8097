// Brushes, pens, the stock objects, and what every drawing object shares: GetObject and
// DeleteObject.
#include <cstring>

#include "ce/base.h"
#include "ce/gdi.h"
#include "ce/user.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/color.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/graphics.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"

using namespace ce;

// The brush stores the colour in pixel form; GetObjectW turns it back with ToColorRef.
HBRUSH CreateSolidBrush(COLORREF color) {
    return HBRUSH(
        Device::Current().Handles().Insert(std::make_shared<Brush>(ToPixel(color)), CurrentProcessId()));
}

// One brush per system colour for the device's lifetime; deleting it does nothing.
HBRUSH GetSysColorBrush(int index) {
    // Callers may pass a system colour with its marker bit set; the range check needs the bare
    // index.
    index &= ~SYS_COLOR_INDEX_FLAG;
    if (index < 0 || index > COLOR_GRADIENTINACTIVECAPTION) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return HBRUSH(Gdi().SysColorBrush(index));
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style != PS_SOLID && style != PS_DASH && style != PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return HPEN(Device::Current().Handles().Insert(std::make_shared<Pen>(style, width, ToPixel(color)),
                                                   CurrentProcessId()));
}

// A zero handle from the stock table means that the index names no stock object.
HGDIOBJ GetStockObject(int index) {
    uint32_t handle = Gdi().Stock(index);
    if (!handle) SetLastError(ERROR_INVALID_PARAMETER);
    return HGDIOBJ(handle);
}

// The device refuses to delete an object that a context still holds (FALSE, nothing
// changes); a stock object is never deleted, and asking succeeds.
BOOL DeleteObject(HGDIOBJ object) {
    Device& d = Device::Current();
    DWORD error = ERROR_INVALID_HANDLE;
    bool stock = false;
    bool closed = false;
    // No context selects it while it goes: selecting happens on the running device thread too.
    closed = d.Handles().CloseIf(object.value, [&](KernelObject& found, HandleKind kind) {
        if (!IsGdiKind(kind)) return false;
        const auto& gdi = static_cast<const GdiObject&>(found);
        stock = gdi.IsStock();
        if (gdi.SelectedCount() > 0 && !stock) error = ERROR_INVALID_PARAMETER;
        return !stock && gdi.SelectedCount() == 0;
    });
    if (closed || stock) return TRUE;
    SetLastError(error);
    return FALSE;
}

// Finds which drawing object the handle names, builds the matching record and lets `give` deliver
// it. The result is the record's size in bytes, or 0 with the last error set.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
    HandleTable::Found found = Device::Current().Handles().Find(object.value);
    // One set of rules for all three records: a null buffer only asks for the size, a short one
    // fails with nothing written, and a larger one is filled only as far as the record goes.
    auto give = [&](const auto& record) {
        int need = static_cast<int>(sizeof(record));
        if (!buffer) return need;
        if (size < need) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(buffer, &record, sizeof(record));
        return need;
    };
    if (auto bitmap = HandleTable::As<Bitmap>(found)) {
        BITMAP b{};
        b.bmType = 0;
        b.bmWidth = bitmap->Width();
        b.bmHeight = bitmap->Height();
        b.bmPlanes = 1;
        b.bmBitsPixel = static_cast<WORD>(bitmap->BitsPerPixel());
        // Bytes in a row, rounded up to whole 16-bit words: 5 pixels of 24 bits are 120 bits, (120
        // + 15) / 16 = 8 words, so 16 bytes.
        b.bmWidthBytes = ((bitmap->Width() * bitmap->BitsPerPixel() + 15) / 16) * 2;
        b.bmBits = nullptr;  // a device bitmap's pixels are the driver's
        return give(b);
    }
    if (auto brush = HandleTable::As<Brush>(found)) {
        LOGBRUSH b{brush->Hollow() ? static_cast<UINT>(BS_NULL) : static_cast<UINT>(BS_SOLID),
                   ToColorRef(brush->Pixel()), 0};
        return give(b);
    }
    if (auto pen = HandleTable::As<Pen>(found)) {
        // A pen's width travels in the x of a POINT; y is set to 0.
        LOGPEN p{static_cast<UINT>(pen->Style()), POINT{pen->Width(), 0}, ToColorRef(pen->Pixel())};
        return give(p);
    }
    // Reached for an unknown handle and for an object of any other type.
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}
