// The control-panel entry "Bluetooth Mouse": it starts the tray program, or brings the
// running one forward, from the device's Settings.
#include <windows.h>

#include <cpl.h>
#include <string.h>

#define IDI_APP 101
#define IDS_NAME 101
#define IDS_INFO 102

static HINSTANCE cplInstance = NULL;

static const WCHAR kSettingsKey[] = TEXT("Software\\Halvern\\Wanderpad");
static const WCHAR kProgramFile[] = TEXT("\\TarnbitTray.exe");

extern "C" BOOL WINAPI DllMain(HANDLE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) cplInstance = (HINSTANCE)module;
    return TRUE;
}

static void FillAppletInfo(NEWCPLINFO* info) {
    info->dwSize = sizeof(NEWCPLINFO);
    info->dwFlags = 0;
    info->dwHelpContext = 0;
    info->lData = IDI_APP;
    info->hIcon = LoadIconW(cplInstance, MAKEINTRESOURCE(IDI_APP));
    info->szHelpFile[0] = 0;
    LoadStringW(cplInstance, IDS_NAME, info->szName, 32);
    LoadStringW(cplInstance, IDS_INFO, info->szInfo, 64);
}

// "InstallPath" followed by "\TarnbitTray.exe"; FALSE when the value is missing, is not a
// string, or leaves no room for the file name: then nothing is started rather than a wrong
// or cut path.
static BOOL BuildProgramPath(WCHAR* path) {
    HKEY key = NULL;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, NULL, 0, KEY_READ, NULL, &key, &disposition) !=
        ERROR_SUCCESS)
        return FALSE;
    DWORD type = 0;
    DWORD size = MAX_PATH * sizeof(WCHAR);
    memset(path, 0, MAX_PATH * sizeof(WCHAR));
    LONG result = RegQueryValueExW(key, TEXT("InstallPath"), NULL, &type, (LPBYTE)path, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return FALSE;
    size_t stored = size / sizeof(WCHAR);
    size_t length = 0;
    while (length < stored && path[length]) ++length;
    if (length + wcslen(kProgramFile) + 1 > MAX_PATH) return FALSE;
    path[length] = 0;
    wcscat(path, kProgramFile);
    return TRUE;
}

static void LaunchTray(const WCHAR* path) {
    SHELLEXECUTEINFO info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    info.lpFile = path;
    info.lpParameters = TEXT("");
    info.nShow = SW_SHOW;
    ShellExecuteEx(&info);
}

static void StartTrayProgram() {
    WCHAR path[MAX_PATH];
    if (!BuildProgramPath(path)) return;
    // The second start finds the first instance's window, once it exists, and brings it forward.
    LaunchTray(path);
    Sleep(500);
    LaunchTray(path);
}

extern "C" __declspec(dllexport) LONG CPlApplet(HWND, UINT message, LPARAM, LPARAM second) {
    switch (message) {
        case CPL_INIT:
            return 1;
        case CPL_GETCOUNT:
            return 1;
        case CPL_NEWINQUIRE:
            FillAppletInfo((NEWCPLINFO*)second);
            return 0;
        case CPL_DBLCLK:
            StartTrayProgram();
            return 0;
        default:
            return 0;
    }
}
