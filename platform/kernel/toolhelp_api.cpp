// Tool-help process snapshots.
#include <cstring>
#include <vector>

#include "ce/kernel.h"
#include "ce/toolhelp.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"

using namespace ce;

namespace {

// Holds copies of the entries, so processes that start or end later do not change a walk in
// progress. The cursor lives in the object, so everyone using the same handle shares one position.
class Snapshot : public KernelObject {
public:
    const char* Kind() const override { return "snapshot"; }
    std::vector<PROCESSENTRY32> processes;
    size_t next = 0;
};

BOOL NextEntry(HANDLE h, LPPROCESSENTRY32 entry, bool first) {
    auto snap = Device::Current().Handles().Get<Snapshot>(h.value);
    if (!snap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The caller must set dwSize before each call. This check comes before the rewind, so a
    // rejected entry leaves the cursor where it was.
    if (!entry || entry->dwSize < sizeof(PROCESSENTRY32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (first) snap->next = 0;
    // An empty snapshot fails here on the first call already. The cursor stays at the end, so
    // further Next calls fail the same way until First rewinds it.
    if (snap->next >= snap->processes.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *entry = snap->processes[snap->next++];
    return TRUE;
}

}  // namespace

// Failure gives INVALID_HANDLE_VALUE, not null. Without TH32CS_SNAPPROCESS the call still
// succeeds, with an empty list.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    Device& d = Device::Current();
    if (d.Faults().Hit("toolhelp.snapshot")) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    auto snap = std::make_shared<Snapshot>();
    if (flags & TH32CS_SNAPPROCESS) {
        for (auto& p : d.Processes().LiveProcesses()) {
            PROCESSENTRY32 e;
            std::memset(&e, 0, sizeof e);
            e.dwSize = sizeof(PROCESSENTRY32);
            e.th32ProcessID = p->Id();
            e.th32ParentProcessID = p->ParentId();
            {
                // The thread list and the finished flags are guarded by the kernel lock, so it is
                // held for the count and released before the rest of the entry is filled.
                auto lock = d.Sched().Lock();
                e.cntThreads = 0;
                for (auto& t : p->threads)
                    if (!t->finished) ++e.cntThreads;
            }
            e.pcPriClassBase = THREAD_PRIORITY_NORMAL;
            std::u16string name = p->ExeName();
            // Longer names are cut to MAX_PATH - 1 characters; the zero left by the memset above
            // then serves as terminator.
            size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
            std::memcpy(e.szExeFile, name.data(), n * sizeof(WCHAR));
            // The base comes from the position in this list, not from the process: the first entry
            // gets 0x02000000, the second 0x04000000.
            e.th32MemoryBase = 0x02000000u * (snap->processes.size() + 1);
            snap->processes.push_back(e);
        }
    }
    return HANDLE(d.Handles().Insert(snap, ce::CurrentProcessId()));
}

BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry) {
    return NextEntry(snapshot, entry, true);
}
BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry) {
    return NextEntry(snapshot, entry, false);
}
BOOL CloseToolhelp32Snapshot(HANDLE snapshot) {
    return CloseHandle(snapshot);
}
