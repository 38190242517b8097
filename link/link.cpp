// Switching pointer service on and off, and the watchdog that stops it when Bluetooth goes
// off or the mouse is no longer paired.
#include "link/link.h"

#include <bthutil.h>

#include "app/actions.h"
#include "app/debug_log.h"
#include "link/cursor.h"
#include "link/discovery.h"
#include "link/hid_driver.h"
#include "ui/main_window_state.h"

LONG watchdogExit = 0;
HWND startButton = NULL;
HWND stopButton = NULL;

static const int kSwitchOnAttempts = 25;
static const DWORD kSwitchOnPause = 1000;
static const DWORD kWatchdogPeriod = 2000;
static const DWORD kWatchdogEndWait = 3000;
static const DWORD kBluetoothOff = 0;
static const DWORD kBluetoothConnectable = 1;
static const UINT kBoxStyleAsk = MB_OKCANCEL | MB_ICONINFORMATION | MB_TOPMOST;
static const UINT kBoxStyleTell = MB_OK | MB_ICONINFORMATION | MB_TOPMOST;

static BOOL BluetoothIsOn() {
    DWORD mode = 0;
    return BthGetMode(&mode) == 0 && mode != kBluetoothOff;
}

static BOOL SwitchBluetoothOn() {
    for (int n = kSwitchOnAttempts; n >= 1; --n) {
        DebugLog(TEXT("retry: %d"), n);
        if (BthSetMode(kBluetoothConnectable) == 0) return TRUE;
        Sleep(kSwitchOnPause);
    }
    return FALSE;
}

// The buttons show `running` as it is once they are set: a Start on the main thread and a Stop
// on the watchdog may change it while the other is still setting them, so set them again
// until they match.
static void ShowServiceState(PointerStateRecord* state) {
    BOOL on;
    do {
        on = IsServiceRunning(state);
        EnableWindow(startButton, !on);
        EnableWindow(stopButton, on);
    } while (IsServiceRunning(state) != on);
}

// Runs with the discovery lock held, so the watchdog cannot replace the held copy meanwhile.
static int ConnectSelectedMouse() {
    DebugLog(TEXT("Start::dev found [%04x%08x] name[%s] portname[%s]\nactive=%d auth=%d encr=%d trusted=%d"),
             (DWORD)(SelectedMouse->address >> 32) & 0xFFFF, (DWORD)SelectedMouse->address,
             SelectedMouse->name, SelectedMouse->port_name, (SelectedMouse->flags & PAIRED_ACTIVE) ? 1 : 0,
             (SelectedMouse->flags & PAIRED_AUTH) ? 1 : 0, (SelectedMouse->flags & PAIRED_ENCRYPT) ? 1 : 0,
             (SelectedMouse->flags & PAIRED_TRUSTED) ? 1 : 0);
    if (LoadHidDriver(SelectedMouse) != 1) {
        DebugLog(TEXT("Start::error::connect to %04x%08x"), (DWORD)(SelectedMouse->address >> 32) & 0xFFFF,
                 (DWORD)SelectedMouse->address);
        return -3;
    }
    return 1;
}

int Start(PointerStateRecord* state) {
    if (!BluetoothIsOn()) {
        DebugLog(TEXT("Start::error::bluetooth is off"));
        if (!SwitchBluetoothOn()) {
            if (MessageBoxW(
                    mainWindow,
                    TEXT("Failed to turn Bluetooth on. Please Start Bluetooth before using Wanderpad"),
                    TEXT("Bluetooth off"), kBoxStyleAsk) == IDOK) {
                DebugLog(TEXT("User opens BT settings"));
                OpenBluetoothSettings();
            }
            return -1;
        }
    }

    LockDiscovery();
    FindPairedMouse();
    if (!MouseFound) {
        UnlockDiscovery();
        DebugLog(TEXT("Start::error::no BT mouse"));
        if (MessageBoxW(
                mainWindow,
                TEXT("Bluetooth Mouse is not configured. Please use Bluetooth control panel to pair to ")
                    TEXT("Mouse\n(use Input Device profile)"),
                TEXT("Mouse not found"), kBoxStyleAsk) == IDOK) {
            DebugLog(TEXT("User opens BT dev list"));
            OpenBluetoothDeviceList();
        }
        return -2;
    }
    int connected = ConnectSelectedMouse();
    UnlockDiscovery();
    if (connected != 1) {
        MessageBoxW(
            mainWindow,
            TEXT(
                "Unable to connect to Mouse. Please check if the mouse if paired (or) Try to pair it again."),
            TEXT("Unable to connect"), kBoxStyleTell);
        return -3;
    }

    DebugLog(TEXT("Start::drv inf:%X"), (DWORD)mainWindow);
    if (!SetReportWindow(mainWindow)) {
        DebugLog(TEXT("Start::error::HID driver not found / IO error"));
        MessageBoxW(mainWindow, TEXT("Unable to find HID Driver. Please Reinstall Wanderpad!"),
                    TEXT("HID error"), kBoxStyleTell);
        return -4;
    }

    DebugLog(TEXT("Start::cursor on"));
    SetServiceRunning(state, TRUE);
    DrawCursor(state);
    DebugLog(TEXT("set button states: %X %X"), (DWORD)startButton, (DWORD)stopButton);
    ShowServiceState(state);
    return 1;
}

int Stop(PointerStateRecord* state) {
    DebugLog(TEXT("Stop::cursor off"));
    // Cleared before the buttons are set, so they never show a service that is already off.
    SetServiceRunning(state, FALSE);
    ShowServiceState(state);
    return 1;
}

static BOOL WatchdogExitRequested() {
    return InterlockedCompareExchange(&watchdogExit, 0, 0) != 0;
}

// The event that cuts the watchdog's sleep short at teardown, as a handle value; 0 when none.
static LONG watchdogWake = 0;

static HANDLE WatchdogWake() {
    return (HANDLE)(ULONG_PTR)(DWORD)InterlockedCompareExchange(&watchdogWake, 0, 0);
}

static DWORD EndWatchdog(HANDLE wake) {
    InterlockedExchange(&watchdogWake, 0);
    if (wake) CloseHandle(wake);
    return 1;
}

DWORD WINAPI CursorThread(LPVOID) {
    DebugLog(TEXT("CursorThread thread running."));
    HANDLE wake = CreateEventW(NULL, FALSE, FALSE, NULL);
    InterlockedExchange(&watchdogWake, (LONG)(DWORD)(ULONG_PTR)wake);
    if (WatchdogExitRequested()) return EndWatchdog(wake);
    for (;;) {
        if (wake)
            WaitForSingleObject(wake, kWatchdogPeriod);
        else
            Sleep(kWatchdogPeriod);
        // Woken by the teardown: no cycle is begun on a program that is ending.
        if (WatchdogExitRequested()) return EndWatchdog(wake);
        if (IsServiceRunning(&PointerState)) {
            DrawCursor(&PointerState);
            if (!BluetoothIsOn()) {
                DebugLog(TEXT("CursorThread::BT is off"));
                Stop(&PointerState);
            }
            LockDiscovery();
            FindPairedMouse();
            BOOL found = MouseFound;
            UnlockDiscovery();
            if (!found) {
                DebugLog(TEXT("CursorThread::no BT mouse"));
                Stop(&PointerState);
            }
        }
        if (WatchdogExitRequested()) return EndWatchdog(wake);
    }
}

// Asked to stop and woken, the watchdog ends by itself between its locked sections; it is cut
// short only when it has not ended in time, so it is never killed holding a lock it is inside.
void EndCursorThread(HANDLE thread) {
    InterlockedExchange(&watchdogExit, 1);
    HANDLE wake = WatchdogWake();
    if (wake) SetEvent(wake);
    if (WaitForSingleObject(thread, kWatchdogEndWait) != WAIT_OBJECT_0) TerminateThread(thread, 0);
}
