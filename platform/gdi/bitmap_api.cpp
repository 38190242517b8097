// Loading bitmaps from a module's resources, and deleting drawing objects.
#include <string>

#include "ce/base.h"
#include "ce/gdi.h"
#include "ce/resources.h"
#include "platform/gdi/bitmap.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/resources.h"

using namespace ce;

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    uint32_t error = 0;
    ResourceBytes bytes = FindModuleResource(instance.value, name, RT_BITMAP, &error);
    if (!bytes.data) {
        SetLastError(error);
        return nullptr;
    }
    std::string why;
    auto bitmap = DecodeBitmapResource(bytes.data, bytes.size, &why);
    if (!bitmap) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return HBITMAP(Device::Current().Handles().Insert(bitmap, CurrentProcessId()));
}

BOOL DeleteObject(HGDIOBJ object) {
    Device& d = Device::Current();
    auto found = d.Handles().Lookup(object.value);
    if (!found || !dynamic_cast<Bitmap*>(found.get())) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    d.Handles().Close(object.value);
    return TRUE;
}
