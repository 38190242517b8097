// The picker's window, its class, its three controls, their images and font, and its loop.
#include "pickers/picker_window.h"

#include <windows.h>
#include <commctrl.h>
#include <aygshell.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/scale.h"
#include "pickers/applet_catalogue.h"
#include "pickers/picker_context.h"
#include "pickers/program_search.h"

// The three numbers are the ids of the target line, the tree and the arguments line, in that
// order. The tree's id also decides which notifications OnPickerNotify accepts.
const PickerVariant appletPickerVariant = {TEXT("browseapplet"), 503, 702, 504, AppletPickerProc, TRUE};
const PickerVariant filePickerVariant = {TEXT("browsefile"), 501, 701, 502, FilePickerProc, FALSE};

const DWORD kTargetLineStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
const DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
const DWORD kArgumentsLineStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
// Pixels of this colour in the icon strip become the transparent part of each image.
const COLORREF kTransparentGreen = RGB(0, 0xFF, 0);

BOOL RegisterPickerClass(const PickerVariant* variant, HINSTANCE instance, const WCHAR* className) {
    WNDCLASSW known;
    // Registering a name twice in one instance would fail, so a known class counts as success.
    if (GetClassInfoW(instance, className, &known)) return TRUE;
    WNDCLASSW windowClass;
    memset(&windowClass, 0, sizeof windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = variant->windowProc;
    windowClass.hInstance = instance;
    // Every opening registers a class and none is unregistered: they share one icon.
    static HICON pickerIcon = NULL;
    if (!pickerIcon) pickerIcon = LoadIconW(instance, MAKEINTRESOURCE(IDI_PICKER_ICON));
    windowClass.hIcon = pickerIcon;
    windowClass.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    windowClass.lpszClassName = className;
    return RegisterClassW(&windowClass) != 0;
}

// Registers a class for this opening and shows a window as large as the screen. At tick count 6699
// with a random number of 60 the program picker's class is "browsefile:1A2B:3C". The menu bar
// already exists on return, because WM_CREATE is handled during the creation; CreatePickerControls
// relies on that when it measures the free area.
int CreatePickerWindow(PickerRecord* record, const PickerVariant* variant, HINSTANCE instance, int showCommand,
                       const WCHAR* title) {
    WCHAR className[255];
    _snwprintf(className, 255, TEXT("%s:%X:%X"), variant->classBase, (unsigned)GetTickCount(), (unsigned)rand());
    // _snwprintf adds no terminator when the text fills the buffer.
    className[254] = 0;
    if (!RegisterPickerClass(variant, instance, className)) return 0;
    record->window = CreateWindowExW(0, className, title, WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                     GetSystemMetrics(SM_CYSCREEN), NULL, NULL, instance, NULL);
    SHFullScreen(record->window, SHFS_HIDETASKBAR | SHFS_HIDESTARTICON);
    if (!record->window) return 0;
    ShowWindow(record->window, showCommand);
    UpdateWindow(record->window);
    if (!variant->appletPicker) SetForegroundWindow(record->window);
    return 1;
}

// The font goes into the context rather than the record, and OpenPicker deletes it after the
// window has closed.
void CreateTreeFont() {
    LOGFONTW font;
    memset(&font, 0, sizeof font);
    font.lfHeight = DRAY(13);
    font.lfWeight = 200;
    wcscpy(font.lfFaceName, TEXT("tahoma"));
    pickerContext.treeFont = CreateFontIndirectW(&font);
}

// Needs the tree and the loaded strip in the record. On failure a list already created stays in
// the record, where OpenPicker destroys it.
int CreatePickerImages(PickerRecord* record) {
    record->imageList = ImageList_Create(22, 22, ILC_COLOR | ILC_MASK, 3, 0);
    if (!record->imageList) return 0;
    // The strip is cut into images 22 pixels wide, so 66 pixels give the three needed.
    if (ImageList_AddMasked(record->imageList, record->iconStrip, kTransparentGreen) == -1) return 0;
    // A strip 44 pixels wide would give two images and leave NODE_IMAGE_LEAF without a picture.
    if (ImageList_GetImageCount(record->imageList) < 3) return 0;
    SendMessageW(record->tree, TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)record->imageList);
    return 1;
}

// The window's client size less the strip that its menu bar covers at the screen's bottom,
// so that the arguments line shows above the soft keys.
static void PickerArea(HWND window, int* w, int* h) {
    RECT client;
    GetClientRect(window, &client);
    *w = client.right - client.left;
    *h = client.bottom - client.top;
    // A hidden bar covers nothing, so its height is taken off just while it is visible.
    if (pickerContext.menuBar && IsWindowVisible(pickerContext.menuBar)) {
        RECT bar;
        GetWindowRect(pickerContext.menuBar, &bar);
        *h -= bar.bottom - bar.top;
    }
}

int CreatePickerControls(PickerRecord* record, const PickerVariant* variant) {
    CreateTreeFont();
    int w = 0, h = 0;
    PickerArea(record->window, &w, &h);
    record->tree = CreateWindowExW(0, WC_TREEVIEW, TEXT("TreeView"), kTreeStyle, 0, DRAY(20), w, h - DRAY(40),
                                   record->window, (HMENU)(INT_PTR)variant->treeId, record->instance, NULL);
    if (!record->tree) return 0;
    SendMessageW(record->tree, WM_SETFONT, (WPARAM)pickerContext.treeFont, TRUE);
    SetFocus(record->tree);
    pickerContext.targetLine =
        CreateWindowExW(0, TEXT("edit"), TEXT(""), kTargetLineStyle, 0, 0, w, DRAY(20), record->window,
                        (HMENU)(INT_PTR)variant->targetLineId, record->instance, NULL);
    pickerContext.argumentsLine =
        CreateWindowExW(0, TEXT("edit"), TEXT(""), kArgumentsLineStyle, 0, h - DRAY(20), w, DRAY(20),
                        record->window, (HMENU)(INT_PTR)variant->argumentsLineId, record->instance, NULL);
    // Comes before the first nodes, whose image numbers are indexes into this list.
    if (!CreatePickerImages(record)) {
        DestroyWindow(record->tree);
        record->tree = NULL;
        return 0;
    }
    // Just the top level is inserted here: the library files, or the single root "\". Deeper
    // levels are filled when a node is opened.
    if (variant->appletPicker)
        ListAppletFiles(record->tree);
    else
        AddFileEntry(record->tree, TEXT("\\"), NULL, TRUE);
    return 1;
}

void LayoutPickerControls(HWND window, const PickerVariant* variant) {
    // A turned screen has other sides: the window fills it again first.
    MoveWindow(window, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), FALSE);
    // Measured after the move, so the sizes are those of the turned screen.
    int w = 0, h = 0;
    PickerArea(window, &w, &h);
    MoveWindow(pickerContext.targetLine, 0, 0, w, DRAY(20), FALSE);
    // Found by its id, because the window procedure has no access to the PickerRecord that holds
    // the tree's handle.
    MoveWindow(GetDlgItem(window, variant->treeId), 0, DRAY(20), w, h - DRAY(40), FALSE);
    MoveWindow(pickerContext.argumentsLine, 0, h - DRAY(20), w, DRAY(20), FALSE);
}

// Mouse reports are dispatched like any message here: no window acts on them, so the
// mouse does not drive the pointer while a picker is open.
void RunPickerLoop(PickerRecord* record) {
    MSG message;
    while (!pickerContext.done) {
        // The null window filter takes messages for every window of this thread, so the program's
        // other windows go on being served while the picker is open.
        BOOL got = GetMessageW(&message, NULL, 0, 0);
        if (got == 0 || got == -1) {
            // The program is ending: nothing is chosen, and the main pump still gets its quit.
            pickerContext.targetText[0] = 0;
            pickerContext.argumentsText[0] = 0;
            pickerContext.done = 1;
            if (got == 0) PostQuitMessage((int)message.wParam);
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // If the window was destroyed from outside, the tree went with it, so both handles are checked
    // before use.
    if (record->tree && IsWindow(record->tree)) DestroyWindow(record->tree);
    record->tree = NULL;
    if (record->window && IsWindow(record->window)) DestroyWindow(record->window);
    record->window = NULL;
}
