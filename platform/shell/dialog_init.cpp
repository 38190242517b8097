// SHInitDialog: the shell makes a dialog one of its full-screen pages. Such a dialog shows its
// title in the title bar instead of a caption of its own, so its whole window is client area.
#include <windows.h>
#include <aygshell.h>

#include "platform/controls/dialog.h"
#include "platform/shell/taskbar.h"

BOOL SHInitDialog(PSHINITDLGINFO info) {
    if (!info || !(info->dwMask & SHIDIM_FLAGS) || !IsWindow(info->hDlg)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HWND dialog = info->hDlg;
    DWORD flags = info->dwFlags;
    if (flags & SHIDIF_DONEBUTTON)
        SetWindowLongW(dialog, GWL_EXSTYLE, GetWindowLongW(dialog, GWL_EXSTYLE) | LONG(WS_EX_CAPTIONOKBTN));
    if (flags & SHIDIF_EMPTYMENU) {
        SHMENUBARINFO bar{};
        bar.cbSize = sizeof bar;
        bar.hwndParent = dialog;
        bar.dwFlags = SHCMBF_EMPTYBAR;
        SHCreateMenuBar(&bar);
    }
    // The device has no input panel that could be up, so SHIDIF_SIPDOWN leaves nothing to lower.
    if (flags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIZEDLG | SHIDIF_FULLSCREENNOMENUBAR)) {
        SetWindowLongW(dialog, GWL_STYLE, GetWindowLongW(dialog, GWL_STYLE) & ~LONG(WS_CAPTION | WS_THICKFRAME));
        RECT r = ce::FullScreenDialogRect();
        SetWindowPos(dialog, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_FRAMECHANGED);
        ce::KeepDialogFullScreen(dialog);
        ShowWindow(dialog, SW_SHOW);
        SetForegroundWindow(dialog);
    }
    ce::RepaintTaskbar();
    return TRUE;
}
