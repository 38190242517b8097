// Entry points whose facilities are still to come; each fails as the device does when it
// cannot do what is asked.
#include <windows.h>
#include <aygshell.h>

// Fails with a null window and sets the last error, so a caller can tell the cause from
// GetLastError.
HWND CreateDialogIndirectParamW(HINSTANCE, LPCDLGTEMPLATE, HWND, DLGPROC, LPARAM) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return HWND();
}
BOOL SHCreateMenuBar(SHMENUBARINFO*) { SetLastError(ERROR_CALL_NOT_IMPLEMENTED); return FALSE; }
HWND SHFindMenuBar(HWND) { return HWND(); }
BOOL SHHandleWMActivate(HWND, WPARAM, LPARAM, SHACTIVATEINFO*, DWORD) { return FALSE; }
BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO*) { return FALSE; }
// A missing item gives 0, which looks the same as a message whose own answer is 0.
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, message, wParam, lParam) : 0;
}
// TRUE says only that the item was found; the answer to BM_SETCHECK is dropped.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}
UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}
namespace ce {
// Leaves cbWndExtra at 0, so RegisterStandardControls widens it to the four bytes it gives such
// classes.
WNDCLASSW MenuBarClass() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"menu_worker";
    return wc;
}
}  // namespace ce
