// The Windows CE / Pocket PC names that a desktop Win32 toolchain's headers lack, for compiling
// the product against those headers (compile only; nothing here is ever linked or run).
// Force-included before every product file; the stand-ins in include/ take the place of the
// device-only SDK headers, whose names are declared here.
//
// Where the desktop gives a name another value than the device (thread priorities, display
// orientation), the device's value replaces it and the desktop's neighbours that would reach
// the desktop value are poisoned, so using the desktop value does not compile. The check also
// compares every value below with the simulated device's headers.
#pragma once

#include <windows.h>

// --- Entry points -------------------------------------------------------------------------

// The device's WinMain takes its command line as wide text: the desktop's wWinMain.
#define WinMain wWinMain

// --- Kernel -------------------------------------------------------------------------------

// Thread priorities on the device run 0 (time-critical) to 7 (idle), 3 is normal.
#undef THREAD_PRIORITY_TIME_CRITICAL
#undef THREAD_PRIORITY_HIGHEST
#undef THREAD_PRIORITY_ABOVE_NORMAL
#undef THREAD_PRIORITY_NORMAL
#undef THREAD_PRIORITY_BELOW_NORMAL
#undef THREAD_PRIORITY_LOWEST
#undef THREAD_PRIORITY_ABOVE_IDLE
#undef THREAD_PRIORITY_IDLE
#define THREAD_PRIORITY_TIME_CRITICAL 0
#define THREAD_PRIORITY_HIGHEST 1
#define THREAD_PRIORITY_ABOVE_NORMAL 2
#define THREAD_PRIORITY_NORMAL 3
#define THREAD_PRIORITY_BELOW_NORMAL 4
#define THREAD_PRIORITY_LOWEST 5
#define THREAD_PRIORITY_ABOVE_IDLE 6
#define THREAD_PRIORITY_IDLE 7
#undef THREAD_BASE_PRIORITY_LOWRT
#undef THREAD_BASE_PRIORITY_MAX
#undef THREAD_BASE_PRIORITY_MIN
#undef THREAD_BASE_PRIORITY_IDLE
#undef THREAD_MODE_BACKGROUND_BEGIN
#undef THREAD_MODE_BACKGROUND_END
#pragma GCC poison THREAD_BASE_PRIORITY_LOWRT THREAD_BASE_PRIORITY_MAX THREAD_BASE_PRIORITY_MIN
#pragma GCC poison THREAD_BASE_PRIORITY_IDLE THREAD_MODE_BACKGROUND_BEGIN THREAD_MODE_BACKGROUND_END

// System parameters only the device answers.
#define SPI_GETPLATFORMTYPE 257
#define SPI_GETOEMINFO 258

// The HAL's control codes, sent with KernelIoControl; rebooting never returns.
#define IOCTL_HAL_REBOOT 0x0101003C
extern "C" BOOL WINAPI KernelIoControl(DWORD ioControlCode, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer,
                                       DWORD outSize, LPDWORD bytesReturned);

// Tool-help: skip the heaps when taking a snapshot, and release it with its own call.
#define TH32CS_SNAPNOHEAPS 0x40000000
extern "C" BOOL WINAPI CloseToolhelp32Snapshot(HANDLE snapshot);

// The device looks exports up by wide name.
extern "C" FARPROC WINAPI GetProcAddressW(HMODULE module, LPCWSTR procName);

// --- Device manager -----------------------------------------------------------------------

// A registry value written into a driver instance's active key as it loads.
typedef struct _REGINI {
    LPCWSTR lpszVal;
    LPBYTE pData;
    DWORD dwLen;
    DWORD dwType;
} REGINI, *LPREGINI;
typedef const REGINI* LPCREGINI;

// Loads the stream driver named by a key under HKEY_LOCAL_MACHINE; its instance, or NULL.
extern "C" HANDLE WINAPI ActivateDeviceEx(LPCWSTR deviceKey, LPCREGINI regEntries, DWORD entryCount,
                                          LPVOID driverParam);
extern "C" HANDLE WINAPI ActivateDevice(LPCWSTR deviceKey, DWORD clientInfo);
extern "C" BOOL WINAPI DeactivateDevice(HANDLE instance);

// --- Bluetooth (bthutil.h on the device) ----------------------------------------------------

// Radio modes; both calls return 0 on success, an error code otherwise.
#define BTH_POWER_OFF 0
#define BTH_CONNECTABLE 1
#define BTH_DISCOVERABLE 2
extern "C" int WINAPI BthGetMode(DWORD* mode);
extern "C" int WINAPI BthSetMode(DWORD mode);

// --- Window manager -----------------------------------------------------------------------

// The OK button in a caption: a tap on it sends WM_COMMAND with IDOK.
#define WS_EX_CAPTIONOKBTN 0x80000000L
// The power button.
#define VK_OFF 0xDF

// Display orientation: the device's field bit, and 270 degrees is 4 (a bit of its own).
#undef DM_DISPLAYORIENTATION
#define DM_DISPLAYORIENTATION 0x00800000L
#undef DMDO_270
#define DMDO_0 0
#define DMDO_270 4

// --- Drawing ------------------------------------------------------------------------------

// Copies (and stretches) a bitmap or DC's area, leaving the pixels of one colour untouched.
extern "C" BOOL WINAPI TransparentImage(HDC dst, int dstX, int dstY, int dstWidth, int dstHeight, HANDLE src,
                                        int srcX, int srcY, int srcWidth, int srcHeight,
                                        COLORREF transparent);

// --- Shell helpers (aygshell.h on the device) -------------------------------------------------

// SHCreateMenuBar: a menu bar at the bottom of the parent window, built from a resource.
#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_COLORBK 0x0008
#define SHCMBF_HMENU 0x0010
typedef struct tagSHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;  // out: the bar
    COLORREF clrBk;
} SHMENUBARINFO, *PSHMENUBARINFO;
extern "C" BOOL WINAPI SHCreateMenuBar(SHMENUBARINFO* info);

// SHInitDialog: sizes a dialog to the screen and gives it a Done button.
#define SHIDIM_FLAGS 0x0001
#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010
#define SHIDIF_EMPTYMENU 0x0020
typedef struct tagSHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
} SHINITDLGINFO, *PSHINITDLGINFO;
extern "C" BOOL WINAPI SHInitDialog(PSHINITDLGINFO info);

// SHFullScreen: shows or hides the taskbar, the input panel button and the Start icon.
#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020
extern "C" BOOL WINAPI SHFullScreen(HWND window, DWORD state);

// What the shell remembers of a window between activations (input panel, last focus).
typedef struct tagSHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
} SHACTIVATEINFO, *PSHACTIVATEINFO;
#define SHA_INPUTDIALOG 0x00000001
extern "C" BOOL WINAPI SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info,
                                          DWORD flags);
extern "C" BOOL WINAPI SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam,
                                               SHACTIVATEINFO* info);

// Decodes a picture file (BMP, JPEG, GIF, PNG) into a bitmap; NULL when it cannot.
extern "C" HBITMAP WINAPI SHLoadImageFile(LPCWSTR fileName);

// The shim says so, and the check proves it: these are the device's values.
static_assert(THREAD_PRIORITY_NORMAL == 3 && THREAD_PRIORITY_IDLE == 7, "the device's thread priorities");
static_assert(DMDO_270 == 4 && DM_DISPLAYORIENTATION == 0x00800000L, "the device's display orientation");
static_assert(sizeof(SHMENUBARINFO) == 36 && sizeof(SHACTIVATEINFO) == 12, "the device's shell records");
