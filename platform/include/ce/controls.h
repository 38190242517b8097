// Controls of the device's window system: message boxes.
#pragma once

#include "ce/base.h"
#include "ce/user.h"

// MessageBoxW styles. MB_OK and the icons (MB_ICONINFORMATION, ...) come with MessageBeep.
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_MODEMASK 0x00003000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000L
#define MB_TOPMOST 0x00040000L
#define MB_RIGHT 0x00080000L
#define MB_RTLREADING 0x00100000L

// Shows a modal box owned by `owner` (whose top-level window is disabled while it shows) and
// returns the button chosen: IDOK, IDCANCEL, IDYES, ... The calling thread keeps answering
// what other threads send it and keeps painting its windows meanwhile; messages posted to
// it wait in its queue for its own loop. 0 for a style with no known set of buttons or an
// owner that is not a window.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style);
#define MessageBox MessageBoxW
