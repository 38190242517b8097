// Dialog boxes made from an in-memory template (DLGTEMPLATE and its items).
#pragma once

#include "ce/base.h"
#include "ce/user.h"

typedef BOOL(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define DS_ABSALIGN 0x01L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_SETFOREGROUND 0x200L
#define DS_CENTER 0x0800L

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
#define CreateDialogIndirect(inst, tmpl, owner, proc) CreateDialogIndirectParamW(inst, tmpl, owner, proc, 0)
