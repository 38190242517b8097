// Dialog boxes made from an in-memory template (DLGTEMPLATE and its items).
#pragma once

#include "ce/base.h"
#include "ce/user.h"

typedef BOOL(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define DS_ABSALIGN 0x01L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_SETFOREGROUND 0x200L
#define DS_FIXEDSYS 0x0008L
#define DS_CENTER 0x0800L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// The dialog class and the extra window bytes its windows carry (DWL_MSGRESULT, DWL_DLGPROC,
// DWL_USER and the dialog manager's own slot).
#define WC_DIALOG L"Dialog"
#define DLGWINDOWEXTRA 16

// The template's header as a resource stores it: packed, 18 bytes, followed by the menu,
// class and title, then the items.
#pragma pack(push, 2)
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
} DLGTEMPLATE;
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
} DLGITEMTEMPLATE;
#pragma pack(pop)
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;
#ifdef __cplusplus
static_assert(sizeof(DLGTEMPLATE) == 18 && sizeof(DLGITEMTEMPLATE) == 18,
              "dialog templates keep the resource's packed layout");
#endif

// A modeless dialog from the template; null when the template cannot be used.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner,
                                DLGPROC proc, LPARAM initParam);
#define CreateDialogIndirectParam CreateDialogIndirectParamW
// A modeless dialog from the module's RT_DIALOG resource.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam);
#define CreateDialogParam CreateDialogParamW
#define CreateDialog(inst, name, owner, proc) CreateDialogParamW(inst, name, owner, proc, 0)
// A modal dialog: the owner is disabled and a loop of its own runs until EndDialog; returns
// EndDialog's result, or -1 when the dialog could not be made.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM initParam);
#define DialogBoxParam DialogBoxParamW
#define DialogBoxIndirectParam DialogBoxIndirectParamW
#define DialogBox(inst, name, owner, proc) DialogBoxParamW(inst, name, owner, proc, 0)
// Ends a dialog with `result`: a modal one leaves its loop; a modeless one is hidden and
// destroyed at once.
BOOL EndDialog(HWND dialog, INT_PTR result);
// The dialog window procedure: calls the dialog procedure and does the default handling.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
#define DefDlgProc DefDlgProcW
// Handles the dialog's keyboard (Tab, Enter, Escape) and dispatches any other message meant
// for it or its controls; FALSE when the message is not for the dialog.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
#define IsDialogMessage IsDialogMessageW
// Dialog units of the dialog's font to pixels, in place.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
#define CreateDialogIndirect(inst, tmpl, owner, proc) CreateDialogIndirectParamW(inst, tmpl, owner, proc, 0)
