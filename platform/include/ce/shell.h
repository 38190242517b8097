// ShellExecuteEx: starting programs and opening documents through their associations in
// HKEY_CLASSES_ROOT, with the names, values and records of the device's API.
#pragma once

#include "ce/base.h"

#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif

// fMask.
#define SEE_MASK_CLASSNAME 0x00000001
#define SEE_MASK_CLASSKEY 0x00000003
#define SEE_MASK_IDLIST 0x00000004
#define SEE_MASK_INVOKEIDLIST 0x0000000C
#define SEE_MASK_ICON 0x00000010
#define SEE_MASK_HOTKEY 0x00000020
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_CONNECTNETDRV 0x00000080
#define SEE_MASK_FLAG_DDEWAIT 0x00000100
#define SEE_MASK_DOENVSUBST 0x00000200
#define SEE_MASK_FLAG_NO_UI 0x00000400

// hInstApp after a failure (a value above 32 means success).
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

// Holds pointers, so it takes the host's natural layout; cbSize must be sizeof.
typedef struct _SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;
typedef SHELLEXECUTEINFOW SHELLEXECUTEINFO;
typedef LPSHELLEXECUTEINFOW LPSHELLEXECUTEINFO;

// Starts a program (.exe) or opens a document with the program its type is associated with;
// never waits for it. FALSE with GetLastError and hInstApp telling why.
BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info);
BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info);

// Shell_NotifyIcon: icons in the notification area of the taskbar.
#ifndef ERROR_NOT_FOUND
#define ERROR_NOT_FOUND 1168L
#endif
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

// Crosses from the program to the shell, so it keeps the device's 152-byte layout.
typedef struct _NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;  // the owner: it receives uCallbackMessage
    UINT uID;   // with hWnd, what names the icon
    UINT uFlags;
    UINT uCallbackMessage;  // wParam = uID, lParam = the stylus message (WM_LBUTTONDOWN, ...)
    HICON hIcon;
    WCHAR szTip[64];
} NOTIFYICONDATAW, *PNOTIFYICONDATAW;
typedef NOTIFYICONDATAW NOTIFYICONDATA;
typedef PNOTIFYICONDATAW PNOTIFYICONDATA;

#ifdef __cplusplus
static_assert(sizeof(NOTIFYICONDATAW) == 152, "NOTIFYICONDATA keeps the device's size");
static_assert(offsetof(NOTIFYICONDATAW, hWnd) == 4 && offsetof(NOTIFYICONDATAW, uID) == 8 &&
                  offsetof(NOTIFYICONDATAW, uFlags) == 12 &&
                  offsetof(NOTIFYICONDATAW, uCallbackMessage) == 16 &&
                  offsetof(NOTIFYICONDATAW, hIcon) == 20 && offsetof(NOTIFYICONDATAW, szTip) == 24,
              "NOTIFYICONDATA keeps the device's offsets");
#endif

// Adds, changes or removes the icon named by (hWnd, uID). FALSE when the shell's taskbar is
// not there, the record is not the size above, the icon is already there (NIM_ADD) or is
// missing (NIM_MODIFY, NIM_DELETE).
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
#define Shell_NotifyIcon Shell_NotifyIconW
