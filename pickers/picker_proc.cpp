// The pickers' window procedures: one small function per message, the same for both pickers
// but for the variant that names their controls.
#include <windows.h>
#include <commctrl.h>
#include <aygshell.h>
#include <string.h>

#include "pickers/picker_context.h"
#include "pickers/picker_window.h"

// Runs inside CreateWindowExW, before the record has its window handle. The instance comes from
// the context, which OpenPicker must therefore set before it creates the window.
static void OnCreate(HWND window) {
    SHMENUBARINFO menuBar;
    memset(&menuBar, 0, sizeof menuBar);
    menuBar.cbSize = sizeof menuBar;
    menuBar.hwndParent = window;
    menuBar.nToolBarId = IDR_PICKER_MENUBAR;
    menuBar.hInstRes = pickerContext.instance;
    // A null handle makes PickerArea leave the full client height to the controls.
    pickerContext.menuBar = SHCreateMenuBar(&menuBar) ? menuBar.hwndMB : NULL;
}

// A picker destroyed from outside before "OK" or "Cancel" ends as a Cancel does.
static void OnDestroy() {
    if (pickerContext.menuBar) DestroyWindow(pickerContext.menuBar);
    pickerContext.menuBar = NULL;
    // In the usual ending RunPickerLoop destroys the window with `done` already set, and this test
    // then preserves the chosen texts for OpenPicker to copy.
    if (!pickerContext.done) {
        pickerContext.targetText[0] = 0;
        pickerContext.argumentsText[0] = 0;
        pickerContext.done = 1;
    }
}

// The BeginPaint and EndPaint pair validates the window; without it WM_PAINT would keep coming.
static void OnPaint(HWND window) {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
}

// Reached from the menu bar, a double tap or a double Return. The arguments are read here, while
// their edit control still exists; the target text was stored when its node was selected or
// tapped.
static void OnOk() {
    if (!pickerContext.acceptable) return;
    GetWindowTextW(pickerContext.argumentsLine, pickerContext.argumentsText, MAX_PATH);
    pickerContext.argumentsText[MAX_PATH - 1] = 0;
    pickerContext.done = 1;
}

static void OnCancel() {
    pickerContext.targetText[0] = 0;
    pickerContext.argumentsText[0] = 0;
    pickerContext.done = 1;
}

static LRESULT PickerProc(const PickerVariant* variant, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            OnCreate(window);
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_PAINT:
            OnPaint(window);
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased, so the class brush is not painted behind the
            // controls.
            return 1;
        case WM_SETTINGCHANGE:
            LayoutPickerControls(window, variant);
            return 0;
        case WM_COMMAND:
            // The edit lines send WM_COMMAND too, under their own ids, and those are ignored here.
            if (LOWORD(wParam) == IDM_PICKER_OK) OnOk();
            else if (LOWORD(wParam) == IDM_PICKER_CANCEL) OnCancel();
            return 0;
        case WM_NOTIFY:
            return OnPickerNotify(window, variant, (const NMHDR*)lParam);
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Windows passes a window procedure no variant, so each picker has its own procedure to supply
// one.
LRESULT CALLBACK AppletPickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PickerProc(&appletPickerVariant, window, message, wParam, lParam);
}

LRESULT CALLBACK FilePickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PickerProc(&filePickerVariant, window, message, wParam, lParam);
}
