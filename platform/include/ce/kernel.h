// Kernel services of the device: threads, waits, time, memory, system information,
// the loader and HAL control codes.
#pragma once

#include "ce/base.h"

// Threads and synchronisation.
typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID parameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

// A smaller number is more urgent, so a priority left at zero means time critical, not normal.
#define THREAD_PRIORITY_TIME_CRITICAL 0
#define THREAD_PRIORITY_HIGHEST 1
#define THREAD_PRIORITY_ABOVE_NORMAL 2
#define THREAD_PRIORITY_NORMAL 3
#define THREAD_PRIORITY_BELOW_NORMAL 4
#define THREAD_PRIORITY_LOWEST 5
#define THREAD_PRIORITY_ABOVE_IDLE 6
#define THREAD_PRIORITY_IDLE 7
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

#define CREATE_SUSPENDED 0x00000004
// An ordinary number that a thread may also return: one that exits with 259 looks as if it were
// still running. Waiting on the handle gives a certain answer.
#define STILL_ACTIVE 259
// The same bits as WAIT_FAILED; this one is a timeout passed in, the other a result handed back.
#define INFINITE 0xFFFFFFFFu
// The base of a range: a wait on several objects adds the index of the one that ended it. With at
// most 64 objects the indexes give 0 to 63 and abandoned mutexes 128 to 191, so neither range
// reaches WAIT_TIMEOUT at 258.
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

// The new thread may run before this call returns, or long after, so whatever `parameter` points
// to must be ready beforehand and outlive its use. Closing the handle does not stop the thread.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, DWORD stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
// The thread gets no chance to clean up: a critical section it holds stays locked and its
// destructors don't run.
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
[[noreturn]] void ExitThread(DWORD exitCode);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
DWORD ResumeThread(HANDLE thread);
HANDLE GetCurrentThread();
HANDLE GetCurrentProcess();
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
BOOL TerminateProcess(HANDLE process, DWORD exitCode);
void Sleep(DWORD milliseconds);
// The count wraps to 0 after about 49.7 days. Compare times by unsigned subtraction: from
// 0xFFFFFFF0 to 0x00000010 gives 0x20, 32 ms, whereas comparing against a computed deadline goes
// wrong at the wrap.
DWORD GetTickCount();
BOOL CloseHandle(HANDLE object);

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);

// Initialise it before the first entry and keep it at one address while in use; a copy is not the
// same lock. The owner may enter again, and must leave as many times as it entered.
typedef struct CRITICAL_SECTION {
    DWORD LockCount;
    HANDLE OwnerThread;
    HANDLE hCrit;
    DWORD needtrap;
    DWORD dwContentions;
} CRITICAL_SECTION, *LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);

// Time and memory.
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);

typedef struct _MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORD dwTotalPhys;
    DWORD dwAvailPhys;
    DWORD dwTotalPageFile;
    DWORD dwAvailPageFile;
    DWORD dwTotalVirtual;
    DWORD dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

void GlobalMemoryStatus(LPMEMORYSTATUS status);

#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
HLOCAL LocalAlloc(UINT flags, UINT bytes);
// Null means success here, the opposite of the BOOL calls around it.
HLOCAL LocalFree(HLOCAL memory);

// System parameters.
#define SPI_GETPLATFORMTYPE 257
#define SPI_GETOEMINFO 258
BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT winIni);

// HAL control codes.
#define IOCTL_HAL_REBOOT 0x0101003C
BOOL KernelIoControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned);

// The loader.
typedef INT_PTR(WINAPI* FARPROC)();
HMODULE LoadLibraryW(LPCWSTR name);
BOOL FreeLibrary(HMODULE module);
// Both spellings take a wide name, so a narrow literal does not compile. Cast the result to the
// function's real signature before calling it, since FARPROC declares no parameters.
FARPROC GetProcAddressW(HMODULE module, LPCWSTR name);
FARPROC GetProcAddress(HMODULE module, LPCWSTR name);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
HMODULE GetModuleHandleW(LPCWSTR name);

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// Entry points a module may define; the loader finds them by these names.
extern "C" CE_EXPORT int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
extern "C" CE_EXPORT BOOL WINAPI DllMain(HANDLE module, DWORD reason, LPVOID reserved);

// Interlocked operations: full barriers, as on the device.
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
// Returns what the target held before, so the exchange took place exactly when the result equals
// the comparand passed in.
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
    // On a mismatch the builtin writes the value it found into `comparand`; on a match that
    // already is the old value. With target 5 and comparand 3, the target stays 5 and 5 is
    // returned. The `false` asks for the strong form, which never fails on equal values.
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
// Returns the new value, unlike the two exchanges above, which return the old one.
inline LONG InterlockedIncrement(LONG volatile* target) {
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}
// Of several threads dropping a count from 2, just one sees 0 returned; decide on that result, as
// a later read of the target may see another thread's change.
inline LONG InterlockedDecrement(LONG volatile* target) {
    return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}
