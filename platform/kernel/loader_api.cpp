// LoadLibraryW and the module functions.
#include <cstring>
#include <string>

#include "ce/kernel.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"

using namespace ce;

namespace {

// A host thread that is no device thread has no owning process, so its calls count as the kernel
// process's.
Process& CallerProcess() {
    Device& d = Device::Current();
    Thread* t = CurrentThread();
    return t ? t->Owner() : d.Processes().KernelProcess();
}

std::u16string Text(LPCWSTR s) {
    std::u16string out;
    if (s)
        while (*s) out.push_back(*s++);
    return out;
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    uint32_t error = 0;
    auto module = Device::Current().Processes().Modules().LoadLibrary(CallerProcess(), Text(name), &error);
    if (!module) {
        SetLastError(error);
        return nullptr;
    }
    // Only the number goes to the program; later calls turn it back into the module through Find.
    return HMODULE(module->handle);
}

BOOL FreeLibrary(HMODULE module) {
    if (!Device::Current().Processes().Modules().FreeLibrary(CallerProcess(), module.value)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

FARPROC GetProcAddressW(HMODULE module, LPCWSTR name) {
    auto m = Device::Current().Processes().Modules().Find(module.value);
    // Null is tested before IS_INTRESOURCE, which would take it for the number 0 and report a
    // missing export instead.
    if (!m || !name) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Such a value is a number, not an address, so it must be turned away before the loop below
    // reads through it.
    if (IS_INTRESOURCE(name)) {  // exports are found by name only
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    std::string narrow;
    // Units from 0x80 up become '?' because a plain cast keeps only the low byte: 0x0141 would
    // turn into 'A' and could match the wrong export.
    for (LPCWSTR p = name; *p; ++p) narrow.push_back(static_cast<char>(*p < 0x80 ? *p : '?'));
    void* symbol = m->Symbol(narrow.c_str());
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

FARPROC GetProcAddress(HMODULE module, LPCWSTR name) {
    return GetProcAddressW(module, name);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    Device& d = Device::Current();
    std::u16string path;
    if (!module) {
        // The path comes from the process, not a module, so built-in programs, whose mainModule is
        // 0, get an answer too.
        path = CallerProcess().ExePath();
    } else {
        auto m = d.Processes().Modules().Find(module.value);
        if (!m) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        path = m->devicePath;
    }
    // A size of 0 must stop here, since size - 1 below would wrap round to the largest DWORD.
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A path longer than the buffer is cut and still terminated.
    DWORD n = static_cast<DWORD>(std::min<size_t>(path.size(), size - 1));
    // The count leaves out the terminator: a path of 20 units with size 8 copies 7, ends at
    // fileName[7] and returns 7.
    std::memcpy(fileName, path.data(), n * sizeof(WCHAR));
    fileName[n] = 0;
    if (n < path.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return n;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
    Device& d = Device::Current();
    Process& p = CallerProcess();
    if (!name) return HMODULE(p.mainModule);
    auto m = d.Processes().Modules().FindByName(p, Text(name));
    return m ? HMODULE(m->handle) : nullptr;
}
