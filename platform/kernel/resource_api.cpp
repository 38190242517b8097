// FindResourceW, LoadResource, LockResource, SizeofResource, LoadStringW, LoadIconW,
// LoadImageW and DestroyIcon: the module's compiled resources as the program sees them.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ce/base.h"
#include "ce/resources.h"
#include "platform/gdi/icon.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/resources.h"

using namespace ce;

namespace {

// The module an HMODULE/HINSTANCE names; null means the calling process's program image.
std::shared_ptr<Module> ModuleOf(HMODULE handle, DWORD* error) {
    uint32_t value = handle.value;
    if (!value)
        if (Thread* t = CurrentThread()) value = t->Owner().mainModule;
    auto module = value ? Device::Current().Processes().Modules().Find(value) : nullptr;
    if (!module) *error = handle ? ERROR_INVALID_HANDLE : ERROR_RESOURCE_DATA_NOT_FOUND;
    return module;
}

struct Located {
    std::shared_ptr<Module> module;
    const ResourceEntry* entry = nullptr;
    size_t index = 0;
};

// Finds a resource; on failure sets the last error and returns an empty result.
Located Locate(HMODULE handle, LPCWSTR name, LPCWSTR type) {
    DWORD error = 0;
    Located found;
    ResourceId typeId, nameId;
    if (!ResourceId::FromApi(type, &typeId) || !ResourceId::FromApi(name, &nameId)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    found.module = ModuleOf(handle, &error);
    if (!found.module) {
        SetLastError(error);
        return {};
    }
    const ResourceTable* table = found.module->resources.Table(*found.module);
    if (!table) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return {};
    }
    uint32_t missing = 0;
    int index = table->Find(typeId, nameId, &missing);
    if (index < 0) {
        SetLastError(missing);
        return {};
    }
    found.index = static_cast<size_t>(index);
    found.entry = &table->At(found.index);
    return found;
}

// The entry an HRSRC names, while its module is loaded (and is `handle`, when one is given).
Located Resolve(HMODULE handle, HRSRC resource) {
    Device& device = Device::Current();
    auto named = device.Handles().Get<ResourceHandle>(resource.value);
    if (!named || (handle && handle.value != named->module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return {};
    }
    Located found;
    found.module = device.Processes().Modules().Find(named->module);
    const ResourceTable* table = found.module ? found.module->resources.Table(*found.module) : nullptr;
    if (!table || named->index >= table->Count()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return {};
    }
    found.index = named->index;
    found.entry = &table->At(found.index);
    return found;
}

HICON Insert(std::shared_ptr<Icon> icon) {
    return HICON(Device::Current().Handles().Insert(std::move(icon), ce::CurrentProcessId()));
}

// An icon group of the module as the image nearest to `size`.
HICON LoadGroupIcon(HINSTANCE instance, LPCWSTR name, int size) {
    Located group = Locate(instance, name, RT_GROUP_ICON);
    if (!group.entry) return nullptr;
    std::vector<IconGroupEntry> images;
    if (!ParseIconGroup(group.entry->data, group.entry->size, &images)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const IconGroupEntry* pick = PickIcon(images, size);
    Located image = Locate(HMODULE(group.module->handle), MAKEINTRESOURCE(pick->id), RT_ICON);
    if (!image.entry) return nullptr;
    std::string why;
    auto icon = DecodeIconImage(image.entry->data, image.entry->size, &why);
    if (!icon) {
        std::fprintf(stderr, "device: icon image %u of %s cannot be drawn: %s\n", pick->id,
                     Utf16ToUtf8(group.module->devicePath).c_str(), why.c_str());
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return Insert(std::move(icon));
}

HICON LoadSystemIcon(LPCWSTR name, int size) {
    auto icon = IS_INTRESOURCE(name)
                    ? MakeSystemIcon(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name)), size)
                    : nullptr;
    if (!icon) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return Insert(std::move(icon));
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    Located found = Locate(module, name, type);
    if (!found.entry) return nullptr;
    return HRSRC(found.module->resources.HandleOf(
        *found.module, found.index,
        found.module->process ? found.module->process->Id() : ce::CurrentProcessId()));
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    Located found = Resolve(module, resource);
    if (!found.entry) return nullptr;
    // Resources live in the mapped image; "loading" one is finding its address.
    return const_cast<uint8_t*>(found.entry->data);
}

LPVOID LockResource(HGLOBAL resource) {
    return resource;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    Located found = Resolve(module, resource);
    return found.entry ? found.entry->size : 0;
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity) {
    if (!buffer || capacity < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (capacity > 0) buffer[0] = 0;
    // Strings are kept in blocks of sixteen: block id/16 + 1, each string a length and its units.
    Located block = Locate(instance, MAKEINTRESOURCE((id >> 4) + 1), RT_STRING);
    if (!block.entry) return 0;
    const char16_t* text = nullptr;
    uint16_t length = 0;
    if (FindStringInBlock(block.entry->data, block.entry->size, id & 15, &text, &length) && length != 0) {
        if (capacity == 0) {
            std::memcpy(buffer, &text, sizeof text);  // buffer holds a pointer here
            return length;
        }
        int n = std::min<int>(length, capacity - 1);
        std::memcpy(buffer, text, static_cast<size_t>(n) * 2);
        buffer[n] = 0;
        return n;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int size = DeviceIconSize();
    if (!instance) return LoadSystemIcon(name, size);
    // An icon already loaded (and not destroyed) is handed out again.
    Located group = Locate(instance, name, RT_GROUP_ICON);
    if (!group.entry) return nullptr;
    uint32_t handle = group.module->resources.SharedIcon(
        group.index, size, [&] { return LoadGroupIcon(instance, name, size).value; });
    return HICON(handle);
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    if (!name || cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (type != IMAGE_ICON || (flags & LR_LOADFROMFILE)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    // Icons are not scaled: the image nearest to the size asked for is the one returned.
    int size = cx ? cx : cy ? cy : DeviceIconSize();
    return instance ? LoadGroupIcon(instance, name, size) : LoadSystemIcon(name, size);
}

BOOL DestroyIcon(HICON icon) {
    Device& device = Device::Current();
    if (!device.Handles().Get<Icon>(icon.value) || !device.Handles().Close(icon.value)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
