// Memory, time, system parameters and HAL control codes.
#include <cstdlib>
#include <cstring>

#include "ce/kernel.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/system_info.h"

using namespace ce;

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
    if (!status) return;
    MemoryFigures m = Device::Current().Info().Memory();
    status->dwLength = sizeof(MEMORYSTATUS);
    status->dwTotalPhys = m.totalPhys;
    status->dwAvailPhys = m.availPhys;
    status->dwMemoryLoad =
        m.totalPhys ? static_cast<DWORD>(100ull * (m.totalPhys - m.availPhys) / m.totalPhys) : 0;
    status->dwTotalPageFile = 0;
    status->dwAvailPageFile = 0;
    status->dwTotalVirtual = m.totalVirtual;
    status->dwAvailVirtual = m.availVirtual;
}

HLOCAL LocalAlloc(UINT flags, UINT bytes) {
    if (Device::Current().Faults().Hit(fault::kAlloc)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* p = Device::Current().Processes().AllocateLocal(ce::CurrentProcessId(), bytes,
                                                          (flags & LMEM_ZEROINIT) != 0);
    if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

// Returns null when freed; a block the device did not hand out is returned unchanged.
HLOCAL LocalFree(HLOCAL memory) {
    if (!memory) return nullptr;
    if (!Device::Current().Processes().FreeLocal(memory)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    return nullptr;
}

static void FillSystemTime(LPSYSTEMTIME out, const WallTime& w) {
    out->wYear = static_cast<WORD>(w.year);
    out->wMonth = static_cast<WORD>(w.month);
    out->wDayOfWeek = static_cast<WORD>(w.dayOfWeek);
    out->wDay = static_cast<WORD>(w.day);
    out->wHour = static_cast<WORD>(w.hour);
    out->wMinute = static_cast<WORD>(w.minute);
    out->wSecond = static_cast<WORD>(w.second);
    out->wMilliseconds = static_cast<WORD>(w.millisecond);
}

void GetLocalTime(LPSYSTEMTIME time) {
    if (!time) return;
    Device& d = Device::Current();
    FillSystemTime(time, d.Info().LocalTimeAt(d.Clock().NowMs()));
}

// The device keeps its clock in local time and has no time zone of its own here.
void GetSystemTime(LPSYSTEMTIME time) {
    GetLocalTime(time);
}

BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT) {
    Device& d = Device::Current();
    std::u16string text;
    switch (action) {
        case SPI_GETOEMINFO:
            if (d.Faults().Hit("system.oeminfo")) {
                SetLastError(ERROR_NOT_SUPPORTED);
                return FALSE;
            }
            text = d.Info().OemName();
            break;
        case SPI_GETPLATFORMTYPE:
            text = u"PocketPC";
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
    // The size is in bytes and must hold the text with its terminator.
    if (!data || param < (text.size() + 1) * sizeof(WCHAR)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

BOOL KernelIoControl(DWORD code, LPVOID, DWORD, LPVOID, DWORD, LPDWORD) {
    Device& d = Device::Current();
    if (code != IOCTL_HAL_REBOOT) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    d.TraceLog().Record("kernel_io_control", {{"code", static_cast<int64_t>(code)}});
    d.Processes().Reboot();
    // The restart is immediate: a device thread that asked for it never returns.
    if (Thread* self = CurrentThread(); self && &self->Owner() != &d.Processes().KernelProcess())
        throw ThreadUnwind{0};
    return TRUE;
}
