// The About dialog procedure: one small function per message.
#include "ui/about.h"

#include <aygshell.h>

#include "app/actions.h"
#include "app/debug_log.h"
#include "app/app_path.h"
#include "app/scale.h"
#define IDD_ABOUT 131

static const WCHAR kWebAddress[] = TEXT("http://www.halvern.example/wanderpad");
// Drawn as one block by OnPaint, so the blank lines here set the spacing.
static const WCHAR kAboutText[] =
    TEXT("Wanderpad 1.0, copyright 2026 Halvern\n\nhttp://www.halvern.example/wanderpad\n\nAll rights reserved.");

// The two pictures, held while the dialog is open.
static HBITMAP bannerBitmap = NULL;
static HBITMAP logoBitmap = NULL;

// Both handles are reset to NULL, so any of the closing paths can call this again without deleting
// a bitmap twice.
static void DeleteBitmaps() {
    if (bannerBitmap) DeleteObject(bannerBitmap);
    if (logoBitmap) DeleteObject(logoBitmap);
    bannerBitmap = NULL;
    logoBitmap = NULL;
}

// Creates the dialog from its template in the module's resources and returns at once, with NULL if
// any step fails. The locked template belongs to the loaded module and needs no freeing.
HWND OpenAboutDialog(HINSTANCE instance, HWND owner) {
    HRSRC found = FindResource(instance, MAKEINTRESOURCE(IDD_ABOUT), RT_DIALOG);
    if (!found) return NULL;
    HGLOBAL loaded = LoadResource(instance, found);
    if (!loaded) return NULL;
    LPCDLGTEMPLATE dialogTemplate = (LPCDLGTEMPLATE)LockResource(loaded);
    if (!dialogTemplate) return NULL;
    return CreateDialogIndirectParamW(instance, dialogTemplate, owner, About, 0);
}

static BOOL OnInitDialog(HWND dialog) {
    DebugLog(TEXT("About::WM_INITDIALOG in"));
    SHINITDLGINFO info;
    // The mask tells SHInitDialog that dwFlags is filled in.
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN | SHIDIF_EMPTYMENU;
    SHInitDialog(&info);
    DeleteBitmaps();  // a dialog opened while one is open takes over the pictures
    bannerBitmap = SHLoadImageFile(JoinAppPath(AppDirectory, TEXT("Images"), TEXT("about.jpg")));
    logoBitmap = SHLoadImageFile(JoinAppPath(AppDirectory, TEXT("Help"), TEXT("logomark.gif")));
    DebugLog(TEXT("About::WM_INITDIALOG out"));
    return TRUE;
}

// Stretches the source area, given in the picture's own pixels, over the target rectangle.
static void DrawPicture(HDC dc, HBITMAP picture, int x, int y, int width, int height, int sourceWidth,
                        int sourceHeight) {
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HGDIOBJ previous = SelectObject(memory, picture);
    StretchBlt(dc, x, y, width, height, memory, 0, 0, sourceWidth, sourceHeight, SRCCOPY);
    // The picture must be out of the memory DC before that is deleted; a bitmap still selected
    // into a DC cannot be deleted by DeleteBitmaps later.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

static BOOL OnPaint(HWND dialog) {
    RECT rc;
    GetClientRect(dialog, &rc);
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region; without it WM_PAINT would keep coming. EndPaint
    // has to follow on every way out.
    HDC dc = BeginPaint(dialog, &ps);
    // Half of the leftover width goes to the left: with a client width of 480 and a scaled banner
    // of 320, x is 80.
    DrawPicture(dc, bannerBitmap, (rc.right - DRAX(320) - rc.left) / 2, 0, DRAX(320), DRAY(100), 640, 200);
    RECT textBox;
    textBox.left = 0;
    textBox.top = DRAY(100);
    textBox.right = rc.right - rc.left;
    textBox.bottom = DRAY(200);
    DrawTextW(dc, kAboutText, -1, &textBox, DT_CENTER | DT_WORDBREAK);
    // Starts 10 units above the bottom of the text box and is drawn last, so it would cover any
    // text reaching that far down.
    DrawPicture(dc, logoBitmap, (rc.right - DRAX(75) - rc.left) / 2, DRAY(190), DRAX(75), DRAY(75), 150, 150);
    EndPaint(dialog, &ps);
    return FALSE;
}

static BOOL OnClose(HWND dialog) {
    DeleteBitmaps();
    DebugLog(TEXT("About::WM_CLOSE"));
    EndDialog(dialog, WM_CLOSE);
    return TRUE;
}

static BOOL OnCommand(HWND dialog, WPARAM wParam) {
    // Other commands are left to the dialog manager. Only the low word is compared, as the high
    // word carries the notification code.
    if (LOWORD(wParam) != IDOK) return FALSE;
    DeleteBitmaps();
    DebugLog(TEXT("About::IDOK"));
    EndDialog(dialog, IDOK);
    return TRUE;
}

static BOOL OnKeyUp(HWND dialog, WPARAM wParam) {
    DeleteBitmaps();
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
}

// The tap's position is not looked at, so tapping a picture opens the page just as tapping the
// address does. The dialog is not closed.
static BOOL OnTap() {
    LaunchProgram(TEXT("iexplore.exe"), kWebAddress);
    return FALSE;
}

// TRUE tells the dialog manager that the message is dealt with; FALSE lets its default handling
// follow. For WM_INITDIALOG, TRUE instead lets it set the initial focus.
BOOL CALLBACK About(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_PAINT:
            return OnPaint(dialog);
        case WM_CLOSE:
            return OnClose(dialog);
        case WM_COMMAND:
            return OnCommand(dialog, wParam);
        case WM_KEYUP:
            return OnKeyUp(dialog, wParam);
        case WM_LBUTTONUP:
            return OnTap();
        default:
            return FALSE;
    }
}
