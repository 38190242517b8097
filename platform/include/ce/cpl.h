// The control-panel applet protocol: the messages a host sends to a library's CPlApplet
// export and the records the applets fill in, with the device's sizes and offsets.
#pragma once

#include <stddef.h>

#include "ce/base.h"

// Messages of CPlApplet(hwndCPl, message, lParam1, lParam2).
#define CPL_DYNAMIC_RES 0
#define CPL_INIT 1        // prepare; nonzero: the library is usable
#define CPL_GETCOUNT 2    // how many applets the library holds
#define CPL_INQUIRE 3     // lParam1 applet, lParam2 CPLINFO*: resource ids
#define CPL_SELECT 4      // lParam1 applet, lParam2 lData
#define CPL_DBLCLK 5      // lParam1 applet, lParam2 lData: open the applet; 0 when done
#define CPL_STOP 6        // lParam1 applet, lParam2 lData: the host is closing
#define CPL_EXIT 7        // once, before the library is released
#define CPL_NEWINQUIRE 8  // lParam1 applet, lParam2 NEWCPLINFO*: name, description, icon
#define CPL_STARTWPARMSA 9
#define CPL_STARTWPARMSW 10  // lParam1 applet, lParam2 LPCWSTR extra text; TRUE when handled
#define CPL_STARTWPARMS CPL_STARTWPARMSW
#define CPL_IDNAME 100  // lParam1 applet, lParam2 a 32-character buffer for its id name
#define CPL_SETUP 200

typedef LONG(CALLBACK* APPLET_PROC)(HWND hwndCpl, UINT message, LPARAM lParam1, LPARAM lParam2);

// CPL_INQUIRE's answer: resource ids in the applet's own module.
typedef struct tagCPLINFO {
    int idIcon;
    int idName;
    int idInfo;
    LONG lData;
} CPLINFO, *LPCPLINFO;

// CPL_NEWINQUIRE's answer, filled by the applet in the host's record (wide form).
typedef struct tagNEWCPLINFOW {
    DWORD dwSize;  // the applet sets it to sizeof(NEWCPLINFO)
    DWORD dwFlags;
    DWORD dwHelpContext;
    LONG lData;  // handed back with CPL_DBLCLK, CPL_SELECT and CPL_STOP
    HICON hIcon;
    WCHAR szName[32];
    WCHAR szInfo[64];
    WCHAR szHelpFile[128];
} NEWCPLINFOW, *LPNEWCPLINFOW;
typedef NEWCPLINFOW NEWCPLINFO;
typedef LPNEWCPLINFOW LPNEWCPLINFO;

static_assert(sizeof(CPLINFO) == 16, "the device's CPLINFO");
static_assert(sizeof(NEWCPLINFOW) == 468, "the device's NEWCPLINFO");
static_assert(offsetof(NEWCPLINFOW, dwSize) == 0, "the device's NEWCPLINFO");
static_assert(offsetof(NEWCPLINFOW, dwFlags) == 4, "the device's NEWCPLINFO");
static_assert(offsetof(NEWCPLINFOW, dwHelpContext) == 8, "the device's NEWCPLINFO");
static_assert(offsetof(NEWCPLINFOW, lData) == 12, "the device's NEWCPLINFO");
static_assert(offsetof(NEWCPLINFOW, hIcon) == 16, "the device's NEWCPLINFO");
static_assert(offsetof(NEWCPLINFOW, szName) == 20, "the device's NEWCPLINFO");
static_assert(offsetof(NEWCPLINFOW, szInfo) == 84, "the device's NEWCPLINFO");
static_assert(offsetof(NEWCPLINFOW, szHelpFile) == 212, "the device's NEWCPLINFO");
