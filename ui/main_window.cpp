// The main window procedure: one small function per message.
#include "ui/main_window.h"

#include <commctrl.h>
#include <string.h>

#include "app/actions.h"
#include "app/app_path.h"
#include "app/debug_log.h"
#include "app/pointer_state.h"
#include "app/startup_state.h"
#include "link/link.h"
#include "ui/about.h"
#include "ui/commands.h"
#include "ui/config_page.h"
#include "ui/popup_menu.h"
#include "ui/tray_icon.h"

// Read when the menu opens and when the window is destroyed; UseMyInterface redirects it.
static MyInterfaceRecord* windowRecord = &MyInterface;

static const int kTitleChars = 100;

// Keeps the pointer, not a copy, so the record must live as long as the window and later changes
// to it are seen here.
void UseMyInterface(MyInterfaceRecord* record) {
    windowRecord = record;
}

static LRESULT OnCreate(HWND window) {
    // Cleared and given its size before the first WM_ACTIVATE or WM_SETTINGCHANGE, since the shell
    // helpers called there share this one record between calls.
    shellActivateInfo = SHACTIVATEINFO();
    shellActivateInfo.cbSize = sizeof(shellActivateInfo);
    // WM_CREATE arrives before the creating call returns, so the handle is already available to
    // code that runs during creation.
    mainWindow = window;
    return 0;
}

// Takes things down in order: menu bar, cursor thread, tray icon, then the icon handle.
// PostQuitMessage comes last and makes the message loop's GetMessage return 0.
static LRESULT OnDestroy(HWND window) {
    DebugLog(TEXT("terminate app!"));
    DestroyWindow(windowRecord->menuBarWindow);
    // Sets watchdogExit, then ends the watchdog as gently as it allows.
    EndCursorThread(cursorThreadHandle);
    // Asked whether or not the icon is shown; the shell refuses an unknown icon harmlessly.
    RemoveTrayIcon(window, ID_TRAY_ICON);
    // Destroyed only after the tray entry that used it has been removed.
    DestroyIcon(windowRecord->icon);
    DebugLog(TEXT("sending wm_quit"));
    PostQuitMessage(0);
    return 0;
}

static LRESULT OnActivate(HWND window, WPARAM wParam, LPARAM lParam) {
    SHHandleWMActivate(window, wParam, lParam, &shellActivateInfo, 0);
    return 0;
}

// The class background is all the window shows; the page's controls paint themselves.
static LRESULT OnPaint(HWND window) {
    PAINTSTRUCT paint;
    RECT client;
    // BeginPaint marks the window as painted; without the pair, WM_PAINT would keep coming.
    BeginPaint(window, &paint);
    GetClientRect(window, &client);
    EndPaint(window, &paint);
    return 1;
}

// The new size must be in PointerState before the layout call, which chooses portrait or landscape
// from it. Turning a 240 x 320 screen to 320 x 240 thus moves the Status group beside the other
// groups.
static LRESULT OnSettingChange(HWND window, WPARAM wParam, LPARAM lParam) {
    HDC screen = GetDC(NULL);
    PointerState.screenWidth = GetDeviceCaps(screen, HORZRES);
    PointerState.screenHeight = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(NULL, screen);
    DebugLog(TEXT("Main::WM_SETTINGCHANGE::Screen size: %dx%d"), PointerState.screenWidth,
             PointerState.screenHeight);
    LayoutConfigurationPage(window);
    SHHandleWMSettingChange(window, wParam, lParam, &shellActivateInfo);
    return 1;
}

// Placed behind the shell's desktop, the window hides, so the desktop is what the user sees.
static LRESULT OnWindowPosChanged(HWND window, LPARAM lParam) {
    WINDOWPOS* position = (WINDOWPOS*)lParam;
    // HWND_TOP is zero, so a window placed at the top leaves here without a title lookup.
    if (!position || !position->hwndInsertAfter) return 0;
    WCHAR title[kTitleChars];
    // If the title cannot be read, the cleared buffer stays empty and does not match.
    memset(title, 0, sizeof(title));
    GetWindowTextW(position->hwndInsertAfter, title, kTitleChars);
    if (wcscmp(title, TEXT("Desktop")) == 0) ShowWindow(window, SW_HIDE);
    return 0;
}

// The popup menu opens upwards from the menu bar, at the left edge of the "Menu" soft key.
static void ShowMainMenu(HWND window) {
    PopupMenu menu;
    // Asked once, so Start and Stop are never both enabled in the same menu.
    BOOL running = IsServiceRunning(&PointerState);
    menu.AddItem(TEXT("&Start"), IDM_START, FALSE, !running);
    menu.AddItem(TEXT("&Stop"), IDM_STOP, FALSE, running);
    menu.AddItem(TEXT("-"), 0, FALSE, FALSE);
    menu.AddItem(TEXT("&Help"), IDM_HELP, FALSE, TRUE);
    menu.AddItem(TEXT("&About"), IDM_ABOUT, FALSE, TRUE);
    RECT bar;
    memset(&bar, 0, sizeof(bar));
    GetWindowRect(windowRecord->menuBarWindow, &bar);
    RECT key;
    memset(&key, 0, sizeof(key));
    // TB_GETRECT finds the button by command id, not by position; the cleared rectangle leaves 0
    // as the left edge if it fails.
    SendMessage(windowRecord->menuBarWindow, TB_GETRECT, IDM_MENU, (LPARAM)&key);
    // The menu's bottom edge rests on the top of the bar. The choice comes back to OnCommand as a
    // WM_COMMAND that carries only the id, so the menu may be destroyed when this function ends.
    menu.Track(key.left, bar.top, window);
}

static void ShowHelp() {
    LaunchProgram(TEXT("\\windows\\iexplore.exe"), JoinAppPath(AppDirectory, TEXT("help"), TEXT("help.html")));
}

static void OpenAbout(HWND window) {
    OpenAboutDialog(appInstance, window);
}

// The low word says which item or control sent the command, the high word what happened to it.
// Menu items and page buttons that do the same thing share a case.
static LRESULT OnCommand(HWND window, WPARAM wParam) {
    int command = LOWORD(wParam);
    int notification = HIWORD(wParam);
    switch (command) {
        case IDM_HIDE:
            ShowWindow(window, SW_HIDE);
            break;
        case IDM_MENU:
            ShowMainMenu(window);
            break;
        case IDM_START:
        case IDC_START:
            Start(&PointerState);
            break;
        case IDM_STOP:
        case IDC_STOP:
            Stop(&PointerState);
            break;
        case IDM_HELP:
            ShowHelp();
            break;
        case IDM_ABOUT:
            OpenAbout(window);
            break;
        // The notification code goes along because HandlePageCommand needs it to tell an accepted
        // list entry from the lists' other messages.
        case IDC_SHOW_TRAY:
        case IDC_AUTOSTART:
        case IDC_BUTTON_LIST:
        case IDC_CURSOR_LIST:
        case IDC_ACTION_LIST:
        case IDC_SPEED_LIST:
            HandlePageCommand(command, notification);
            break;
        default:
            break;
    }
    return 0;
}

static LRESULT OnTrayNotify(HWND window, WPARAM wParam, LPARAM lParam) {
    // In the tray callback wParam is the icon's id and lParam the mouse message; releasing the
    // left button brings back a window hidden by the Hide key or by the desktop check.
    if (wParam == ID_TRAY_ICON && lParam == WM_LBUTTONUP) {
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
    }
    return 0;
}

// Handled messages return their function's result and do not reach DefWindowProcW.
LRESULT CALLBACK Main(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate(window);
        case WM_DESTROY:
            return OnDestroy(window);
        case WM_ACTIVATE:
            return OnActivate(window, wParam, lParam);
        case WM_PAINT:
            return OnPaint(window);
        case WM_SETTINGCHANGE:
            return OnSettingChange(window, wParam, lParam);
        case WM_WINDOWPOSCHANGED:
            return OnWindowPosChanged(window, lParam);
        case WM_COMMAND:
            return OnCommand(window, wParam);
        case WM_TRAY_NOTIFY:
            return OnTrayNotify(window, wParam, lParam);
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
