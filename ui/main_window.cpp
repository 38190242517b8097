// The main window procedure: one small function per message.
#include "ui/main_window.h"

#include "app/debug_log.h"
#include "app/pointer_state.h"
#include "app/startup_state.h"
#include "link/link.h"

MyInterfaceRecord MyInterface;
static MyInterfaceRecord* windowRecord = &MyInterface;

void UseMyInterface(MyInterfaceRecord* record) {
    windowRecord = record;
}

static LRESULT OnCreate(HWND window) {
    mainWindow = window;
    return 0;
}

static LRESULT OnDestroy() {
    DebugLog(TEXT("terminate app!"));
    if (windowRecord->menuBarWindow) DestroyWindow(windowRecord->menuBarWindow);
    InterlockedExchange(&watchdogExit, 1);
    TerminateThread(cursorThreadHandle, 0);
    if (windowRecord->icon) DestroyIcon(windowRecord->icon);
    DebugLog(TEXT("sending wm_quit"));
    PostQuitMessage(0);
    return 0;
}

static LRESULT OnSettingChange() {
    HDC screen = GetDC(NULL);
    PointerState.screenWidth = GetDeviceCaps(screen, HORZRES);
    PointerState.screenHeight = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(NULL, screen);
    DebugLog(TEXT("Main::WM_SETTINGCHANGE::Screen size: %dx%d"), PointerState.screenWidth,
             PointerState.screenHeight);
    return 1;
}

LRESULT CALLBACK Main(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate(window);
        case WM_DESTROY:
            return OnDestroy();
        case WM_SETTINGCHANGE:
            return OnSettingChange();
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
