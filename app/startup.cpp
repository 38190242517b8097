// What runs before WinMain, WinMain itself, the single-instance check and the pump.
#include "app/startup.h"

#include <stdlib.h>
#include <stdio.h>
#include <string.h>

#include "app/app_path.h"
#include "app/debug_log.h"
#include "app/pointer_state.h"
#include "app/report.h"
#include "app/scale.h"
#include "link/link.h"
#include "ui/config_page.h"

#define IDI_APP 101
#define IDB_CURSORS 129

// The single-instance check finds a running copy by this class name and the title together, so
// both must match what that copy uses.
static const WCHAR kWindowClass[] = TEXT("HALVERN.Wanderpad");
static const WCHAR kWindowTitle[] = TEXT("Wanderpad");

static void DeleteCursorStrip() {
    if (PointerState.cursorStrip) DeleteObject(PointerState.cursorStrip);
    PointerState.cursorStrip = NULL;
}

static void ReleaseMyInterface() {
    DebugLog(TEXT("MyInterface::Release::Destroy: %X"), (DWORD)MyInterface.window);
    DestroyWindow(MyInterface.window);
}

// Static initialisation, in this order: the report message, the exit steps (at exit the
// cursor strip goes first, then the main window record), the log's lock, the program's folder.
UINT ReportMessage = RegisterWindowMessageW(TEXT("Wanderpad.Halvern.Data"));
// atexit runs its functions in reverse order of registration, which puts the strip before the
// window. The comma operator yields 1, so these ints exist only to make their calls run during
// static initialisation, in the order written.
static int exitStepsArranged = (atexit(ReleaseMyInterface), atexit(DeleteCursorStrip), 1);
static int logReady = (InitDebugLog(), 1);
static int appDirectoryReady = (ComputeAppDirectory(), 1);

// Returns 1 on success, -1 when another copy is running and has been brought forward, -2 if class
// registration fails, -3 if window creation fails and -4 if the configuration page fails. WinMain
// leaves on anything but 1.
int CreateMainWindow(MyInterfaceRecord* record, HINSTANCE instance) {
    record->instance = instance;
    DebugLog(TEXT("hInstance=%x"), (DWORD)instance);

    HWND running = FindWindowW(kWindowClass, kWindowTitle);
    if (running) {
        ShowWindow(running, SW_SHOW);
        // On Windows CE, setting the low bit of the handle also brings forward the windows that
        // the main one owns.
        SetForegroundWindow((HWND)((DWORD)running | 1));
        return -1;
    }

    UseMyInterface(record);

    WNDCLASSW windowClass;
    if (!GetClassInfoW(instance, kWindowClass, &windowClass)) {
        memset(&windowClass, 0, sizeof(windowClass));
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = Main;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(NULL, IDC_ARROW);
        windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        windowClass.lpszClassName = kWindowClass;
        if (!RegisterClassW(&windowClass)) return -2;
    }

    record->icon = LoadIconW(instance, MAKEINTRESOURCE(IDI_APP));

    // Main is already called from inside CreateWindowExW, before the handle is assigned to
    // record->window here.
    record->window = CreateWindowExW(0, kWindowClass, kWindowTitle, WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, NULL, NULL, instance, NULL);
    if (!record->window) return -3;

    if (BuildConfigurationPage(record) != 1) return -4;

    UpdateWindow(record->window);
    return 1;
}

// A report that arrives while service is off is dispatched like any other message.
// RegisterWindowMessageW gives the same number for the same string in each process, so a sender
// has to register the identical string.
int RunMessagePump() {
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0)) {
        // A report goes straight to translation while service runs, whatever its window.
        if (message.message == ReportMessage && IsServiceRunning(&PointerState)) {
            TranslateReport(&PointerState, message.wParam, message.lParam);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return (int)message.wParam;
}

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    // Checked first, since DebugLog writes nothing until logEnabled is set. Only the file's
    // presence counts; its content is not read.
    FILE* flag = _wfopen(TEXT("\\wanderpad.dgb"), TEXT("r"));
    if (flag) {
        fclose(flag);
        logEnabled = 1;
    }

    WCHAR oemInfo[255];
    memset(oemInfo, 0, sizeof(oemInfo));
    SystemParametersInfoW(SPI_GETOEMINFO, sizeof(oemInfo), oemInfo, 0);
    DebugLog(TEXT("Init tray app.\n--------------------------\nDevice: [%s]"), oemInfo);

    appInstance = instance;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    DebugLog(TEXT("main thread: %X"), GetCurrentThreadId());

    HDC screen = GetDC(NULL);
    PointerState.screenWidth = GetDeviceCaps(screen, HORZRES);
    PointerState.screenHeight = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(NULL, screen);
    // Until this call DRAX and DRAY multiply by 0, so it has to come before the window and its
    // page are built.
    UpdateScaleFactors(PointerState.screenWidth, PointerState.screenHeight);
    DebugLog(TEXT("Screen size: %dx%d - DRAX(2)=%d,DRAY(2)=%d"), PointerState.screenWidth,
             PointerState.screenHeight, DRAX(2), DRAY(2));

    if (CreateMainWindow(&MyInterface, instance) != 1) return 0;

    // Loaded before the cursor thread starts; DeleteCursorStrip frees it at exit.
    PointerState.cursorStrip = LoadBitmapW(instance, MAKEINTRESOURCE(IDB_CURSORS));

    cursorThreadHandle = CreateThread(NULL, 0, CursorThread, NULL, 0, NULL);
    DebugLog(TEXT("CT-1 thread: %X"), (DWORD)cursorThreadHandle);
    // With the pump above normal priority and this thread at the lowest, reports get the processor
    // first.
    SetThreadPriority(cursorThreadHandle, THREAD_PRIORITY_LOWEST);

    return RunMessagePump();
}
