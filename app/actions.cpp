/*
 * Carries out the system actions a binding can name: key taps, program launches, and changes to
 * the foreground window, the screen and the device. No state is kept between calls; the foreground
 * window, the process list and the screen orientation are looked up afresh each time.
 * DispatchBinding calls in on the message pump's thread, so a wait here, such as the one in
 * TapKey, delays the next pointer report.
 */
#include "app/actions.h"

#include <string.h>
#include <tlhelp32.h>

#include "app/debug_log.h"

void TapKey(BYTE key) {
    keybd_event(key, 0, 0, 0);
    Sleep(20);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
}

BOOL LaunchProgram(const WCHAR* file, const WCHAR* parameters) {
    SHELLEXECUTEINFO info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    info.lpFile = file;
    info.lpParameters = parameters;
    info.nShow = SW_SHOW;
    return ShellExecuteEx(&info);
}

void OpenBluetoothSettings() {
    LaunchProgram(TEXT("\\windows\\ctlpnl.exe"), TEXT("cplmain.cpl,23"));
}

void OpenBluetoothDeviceList() {
    LaunchProgram(TEXT("\\windows\\ctlpnl.exe"), TEXT("cplmain.cpl,23,1"));
}

DWORD FindProcessByExeName(const WCHAR* exeName) {
    // TH32CS_SNAPNOHEAPS leaves heap data out of the snapshot; the name search has no use for it
    // and it costs memory.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPNOHEAPS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry;
    memset(&entry, 0, sizeof(entry));
    entry.dwSize = sizeof(entry);
    DWORD found = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, exeName) == 0) {
            found = entry.th32ProcessID;
            break;
        }
    }
    CloseToolhelp32Snapshot(snapshot);
    return found;
}

// Hidden and sent to the back, with its size and place kept and without activation.
static void SendToBack(HWND window) {
    ShowWindow(window, SW_HIDE);
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CloseTask() {
    HWND window = GetForegroundWindow();
    DebugLog(TEXT("Close Task: %X"), (DWORD)window);
    if (window == GetDesktopWindow()) {
        DebugLog(TEXT("Abort - this is Desktop"));
        MessageBeep(MB_OK);
        return;
    }
    // A window with an OK button in its caption gets the command that button sends, so it can
    // close itself. The message is posted, so nothing here waits for it.
    if ((DWORD)GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN) {
        DebugLog(TEXT("sent OK"));
        PostMessageW(window, WM_COMMAND, IDOK, 0);
        return;
    }
    DWORD windowProcess = 0;
    GetWindowThreadProcessId(window, &windowProcess);
    DWORD shellProcess = FindProcessByExeName(TEXT("shell32.exe"));
    DebugLog(TEXT("Real Close wnd=%X shell=%X"), windowProcess, shellProcess);
    if (windowProcess == shellProcess) {
        DebugLog(TEXT("Minimize"));
        SendToBack(window);
        return;
    }
    DebugLog(TEXT("Destroy Window"));
    DestroyWindow(window);
}

void ResetDevice() {
    KernelIoControl(IOCTL_HAL_REBOOT, NULL, 0, NULL, 0, NULL);
}

void RotateScreen() {
    DEVMODE mode;
    memset(&mode, 0, sizeof(mode));
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_DISPLAYORIENTATION;
    // On Windows CE, CDS_TEST with only the orientation field set changes nothing and fills in the
    // current orientation.
    ChangeDisplaySettingsEx(NULL, &mode, NULL, CDS_TEST, NULL);

    // The DMDO codes are 0, 1, 2 and 4: 180 degrees (2) steps to 3 and is moved on to 4, while 270
    // degrees (4) steps to 5 and wraps to 0.
    DWORD next = mode.dmDisplayOrientation + 1;
    if (next == 3) next = DMDO_270;
    if (next > DMDO_270) next = DMDO_0;

    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_DISPLAYORIENTATION;
    mode.dmDisplayOrientation = next;
    ChangeDisplaySettingsEx(NULL, &mode, NULL, 0, NULL);
}

void ShowDesktop() {
    SetForegroundWindow(GetDesktopWindow());
}

void SwitchTask() {
    SendToBack(GetForegroundWindow());
}
