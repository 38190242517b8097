// The window system of the device: window classes, windows, messages, input and display
// modes, with the names, values and records of the device's API.
#pragma once

#include "ce/base.h"

// Declares what a program needs to run windows on the device: classes, windows, messages, timers,
// input, display modes, metrics and colours. RegisterClassW ties a class name to a WNDPROC and
// CreateWindowExW makes a window of that class. The thread's loop then takes messages with
// GetMessageW and passes them through TranslateMessage to DispatchMessageW, which calls the
// procedure; what the procedure does not handle goes on to DefWindowProcW. SendMessageW reaches
// the procedure and waits for its result, while PostMessageW only queues. Numbers in wParam and
// lParam mean something only together with the message they come with.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// --- Window messages ----------------------------------------------------------------------

#define WM_NULL 0x0000
// Sent while CreateWindowExW is still running, so the creator does not have the handle yet; the
// procedure must use the one it is given. lParam points to a CREATESTRUCTW, and returning -1 makes
// the creation fail.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
// A request, not yet the end: DefWindowProcW answers it by destroying the window, so a program
// that wants to stay open handles it and does not pass it on.
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
// Ends the loop instead of reaching a window procedure: GetMessageW returns 0 when it takes this
// message.
#define WM_QUIT 0x0012
// A nonzero result says the background is done; zero leaves it marked for erasing when the window
// is painted.
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_WININICHANGE 0x001A
#define WM_SETTINGCHANGE WM_WININICHANGE
#define WM_FONTCHANGE 0x001D
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_COMPAREITEM 0x0039
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_POWER 0x0048
#define WM_COPYDATA 0x004A
#define WM_CANCELJOURNAL 0x004B
#define WM_NOTIFY 0x004E
#define WM_INPUTLANGCHANGEREQUEST 0x0050
#define WM_INPUTLANGCHANGE 0x0051
#define WM_HELP 0x0053
#define WM_NOTIFYFORMAT 0x0055
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_DISPLAYCHANGE 0x007E
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
// WM_KEYFIRST and WM_KEYLAST bound the keyboard messages, 0x0100 to 0x0108, as a filter range for
// GetMessageW and PeekMessageW; WM_MOUSEFIRST and WM_MOUSELAST do the same for the mouse.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_IME_STARTCOMPOSITION 0x010D
#define WM_IME_ENDCOMPOSITION 0x010E
#define WM_IME_COMPOSITION 0x010F
#define WM_INITDIALOG 0x0110
// From a control, the low word of wParam is its id, the high word its notification code, and
// lParam its window handle; from a menu, lParam is 0.
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
// WM_VSCROLL's request, in the low word of wParam (the thumb's position in the high word).
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
// Comes repeatedly while the thumb is dragged, where SB_THUMBPOSITION comes once when it is let
// go. The position has only the 16 bits of the high word.
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_CAPTURECHANGED 0x0215
#define WM_IME_SETCONTEXT 0x0281
#define WM_IME_NOTIFY 0x0282
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_HOTKEY 0x0312
#define WM_PRINTCLIENT 0x0318
#define WM_APPCOMMAND 0x0319
// From here to below WM_APP the numbers belong to each window class, so the same value means
// different things to different windows: a toolbar takes WM_USER + 1 as TB_ENABLEBUTTON. Send them
// only to a window whose class is known.
#define WM_USER 0x0400
#define WM_APP 0x8000

#define WHEEL_DELTA 120
// The cast keeps the sign of the turn: a high word of 0xFF88 gives -120, one notch back, where
// HIWORD alone would give 65416.
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
// Coordinates go negative when a captured pointer moves left of or above the client area: a low
// word of 0xFFFB is -5, not 65531.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Key state in mouse messages' wParam.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// WM_SETTINGCHANGE: the display changed its mode (orientation, size).
#define SETTINGCHANGE_START 0x3001
#define SETTINGCHANGE_RESET 0x3002
#define SETTINGCHANGE_TEST 0x3003

// WM_SYSCOMMAND
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100

// --- Window styles ------------------------------------------------------------------------

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
// WS_BORDER | WS_DLGFRAME, so a window with only a border shares one of its bits; test (style &
// WS_CAPTION) == WS_CAPTION.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// The same bit as WS_GROUP, and WS_MAXIMIZEBOX the same as WS_TABSTOP: controls in a dialog read
// them as group and tab stop, windows with a caption as title bar buttons.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD
#define WS_TILED WS_OVERLAPPED

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_RTLREADING 0x00002000L
#define WS_EX_LEFTSCROLLBAR 0x00004000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_NOINHERITLAYOUT 0x00100000L
#define WS_EX_LAYOUTRTL 0x00400000L
#define WS_EX_NOANIMATION 0x04000000L
#define WS_EX_NOACTIVATE 0x08000000L
#define WS_EX_INK 0x10000000L
#define WS_EX_ABOVESTARTUP 0x20000000L
#define WS_EX_NODRAG 0x40000000L
#define WS_EX_CAPTIONOKBTN 0x80000000L
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
// Without this style a double tap arrives as two WM_LBUTTONDOWN messages; with it the second one
// is replaced by WM_LBUTTONDBLCLK, so a handler that counts downs must handle both.
#define CS_DBLCLKS 0x0008
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_GLOBALCLASS 0x4000
#define CS_IME 0x00010000
// The class's windows take part in the shell's tap-and-hold: a stylus held still on one of
// them for about a second gives it WM_CONTEXTMENU before the stylus is lifted. Windows of
// other classes get the plain taps (the shell's gesture is opt-in, as SHRecognizeGesture is).
#define CS_TAPANDHOLD 0x00100000

// --- Records ------------------------------------------------------------------------------

typedef struct tagMSG {
    // NULL for a message from PostThreadMessageW. DispatchMessageW has no window to give it to, so
    // the loop has to handle it itself.
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    // The pointer's place in screen coordinates when the message was made, not where it is now.
    POINT pt;
} MSG, *PMSG, *LPMSG;

// WM_NOTIFY's lParam: which control tells what; a control's own record starts with it.
typedef struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    // The common controls count their codes down from zero in unsigned arithmetic: NM_CLICK is 0u
    // - 2, that is 0xFFFFFFFE. Compare for equality with the named code.
    UINT code;
} NMHDR, *LPNMHDR;

typedef struct tagWNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    // Extra bytes kept with each window, zero at first, reached through GetWindowLongW and
    // SetWindowLongW with byte offsets from 0 up.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // With NULL here nothing is erased by default, and the window has to paint its whole
    // background itself.
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;
typedef WNDCLASSW WNDCLASS;

// CreateWindowExW's arguments in reverse order, as WM_NCCREATE and WM_CREATE receive them. Height
// comes before width and y before x, so fill or read it by member name.
typedef struct tagCREATESTRUCTW {
    // The last argument of CreateWindowExW, unchanged. A procedure often takes its object's
    // pointer from here and keeps it under GWL_USERDATA for later messages.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;
typedef CREATESTRUCTW CREATESTRUCT;
typedef LPCREATESTRUCTW LPCREATESTRUCT;

// lParam of WM_WINDOWPOSCHANGING, where the window may still change the values, and of
// WM_WINDOWPOSCHANGED, where they are final. A position or size counts only when flags lacks
// SWP_NOMOVE or SWP_NOSIZE.
typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

// --- Window management --------------------------------------------------------------------

#define CW_USEDEFAULT ((int)0x80000000)

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos
#define SWP_NOSIZE 0x0001
// These flags switch parts of the call off, so 0 moves, resizes and reorders at once. To resize
// only, pass SWP_NOMOVE | SWP_NOZORDER (0x0006); x, y and insertAfter are then ignored.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
// Needed after SetWindowLongW changes a frame style: it makes the window work out its client area
// again through WM_NCCALCSIZE even when the size stays the same.
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

#define HWND_TOP (HWND(0u))
#define HWND_BOTTOM (HWND(1u))
#define HWND_TOPMOST (HWND(0xFFFFFFFFu))
#define HWND_NOTOPMOST (HWND(0xFFFFFFFEu))
#define HWND_BROADCAST (HWND(0xFFFFu))
// The same value as HWND_TOP; the function called decides which is meant, an insert position for
// SetWindowPos or the whole screen for MapWindowPoints.
#define HWND_DESKTOP (HWND(0u))

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// GetWindowLong / SetWindowLong
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
// A dialog procedure's return value mostly says only whether it handled the message, so the
// message's own result is stored at this offset before it returns TRUE. The indexes from 0 up
// belong to dialogs, the negative GWL_ ones to every window.
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8

// Must succeed before a window of the class can be made; 0 means failure, also when the name is
// already registered.
ATOM RegisterClassW(const WNDCLASSW* wndClass);
// A class atom where a class name is asked for.
#define MAKEINTATOM(atom) ((LPWSTR)((ULONG_PTR)((WORD)(atom))))
// Fails while a window of the class still exists, so destroy the windows first.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW wndClass);
int GetClassNameW(HWND hwnd, LPWSTR className, int maxCount);
#define RegisterClass RegisterClassW
#define UnregisterClass UnregisterClassW
#define GetClassInfo GetClassInfoW
#define GetClassName GetClassNameW

// For a WS_CHILD window, menu carries the control's id rather than a menu, and x and y count from
// the parent's client area. WM_NCCREATE and WM_CREATE run before this returns, so whatever they
// use must be ready beforehand. NULL on failure.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
#define CreateWindowW(cls, name, style, x, y, w, h, parent, menu, inst, param) \
    CreateWindowExW(0, cls, name, style, x, y, w, h, parent, menu, inst, param)
#define CreateWindowEx CreateWindowExW
#define CreateWindow CreateWindowW
// Takes the window's children with it and has to be called on the thread that created the window.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command);
// Sends WM_PAINT straight to the procedure, past the queue, when part of the window waits for
// painting; otherwise does nothing.
BOOL UpdateWindow(HWND hwnd);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// Returns the window that had the focus. WM_KILLFOCUS and WM_SETFOCUS run inside this call, so
// their handlers can act before the caller goes on.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetDesktopWindow();
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
#define FindWindow FindWindowW
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT command);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
HWND WindowFromPoint(POINT point);
HWND ChildWindowFromPoint(HWND parent, POINT point);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
LONG GetWindowLongW(HWND hwnd, int index);
// LONG is 32 bits and would cut a 64-bit pointer; pointers and window procedures go through
// SetWindowLongPtrW.
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
#define GetWindowLong GetWindowLongW
#define SetWindowLong SetWindowLongW
// Host-sized forms, for values that are pointers on this host (window procedures).
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
// Returns the previous value. To replace a window procedure, keep the old one that this returns
// for GWL_WNDPROC and hand it every unhandled message through CallWindowProcW.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
#define GetWindowLongPtr GetWindowLongPtrW
#define SetWindowLongPtr SetWindowLongPtrW
// maxCount includes the terminator, so the whole of a 5-character text needs 6:
// GetWindowTextLengthW plus one. A shorter buffer gets a cut text.
int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount);
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextLengthW(HWND hwnd);
#define GetWindowText GetWindowTextW
#define SetWindowText SetWindowTextW
#define GetWindowTextLength GetWindowTextLengthW
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
// The top left corner is always (0, 0), so right and bottom are the width and height;
// GetWindowRect instead gives the outer frame in screen coordinates.
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
// NULL for from or to stands for the screen. A RECT can be converted in one call as two points.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// Only marks the area, or the whole client area for a NULL rect. Marks add up until one WM_PAINT
// covers them, so repeated calls are cheap.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Clears the mark that brings WM_PAINT. A paint handler that neither does this nor calls
// BeginPaint receives WM_PAINT again and again.
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
#define DefWindowProc DefWindowProcW
#define CallWindowProc CallWindowProcW

// --- Messages -----------------------------------------------------------------------------

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Waits until a message is there. The result has three cases: nonzero for a message, 0 for WM_QUIT
// and -1 for an error, so a loop should test for > 0 rather than for nonzero.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Returns FALSE at once when nothing waits. WM_QUIT comes out as an ordinary message with TRUE, so
// the loop has to check for it by itself.
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
// Returns before the message is handled, so lParam must not point to a local variable of the
// caller.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Does not return until the procedure has answered. Towards a window of another thread this blocks
// until that thread takes messages, so two threads that wait for each other hang.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Adds a WM_CHAR to the queue for a key that types a character and leaves msg as it was; call it
// before DispatchMessageW, and still dispatch the key message.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
// The same name gives the same number in every program, which lets programs agree on a message
// without a shared constant.
UINT RegisterWindowMessageW(LPCWSTR name);
DWORD GetMessagePos();
LONG GetMessageTime();
DWORD GetQueueStatus(UINT flags);
BOOL MessageBeep(UINT type);

// Timers: WM_TIMER comes from the queue of the window's thread (or of the thread that set a
// timer without a window) once the interval has passed, after everything else that waits.
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT, DWORD);
// Repeats until KillTimer. Setting the same id on the same window again replaces the timer;
// without a window the id is ignored and the returned one must be kept for KillTimer. With a proc,
// DispatchMessageW calls it instead of the window procedure.
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);
#define GetMessage GetMessageW
#define PeekMessage PeekMessageW
#define PostMessage PostMessageW
#define PostThreadMessage PostThreadMessageW
#define SendMessage SendMessageW
#define SendNotifyMessage SendNotifyMessageW
#define DispatchMessage DispatchMessageW
#define RegisterWindowMessage RegisterWindowMessageW

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_SENDMESSAGE)

// MessageBeep
#define MB_OK 0x00000000L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
// Equals MB_ICONHAND | MB_ICONQUESTION: the icon is a number in bits 4 to 7, so compare (type &
// 0xF0) instead of testing single bits.
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK

// Dialog results and control ids.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// --- Input --------------------------------------------------------------------------------

#define MOUSEEVENTF_MOVE 0x0001
#define MOUSEEVENTF_LEFTDOWN 0x0002
#define MOUSEEVENTF_LEFTUP 0x0004
#define MOUSEEVENTF_RIGHTDOWN 0x0008
#define MOUSEEVENTF_RIGHTUP 0x0010
#define MOUSEEVENTF_MIDDLEDOWN 0x0020
#define MOUSEEVENTF_MIDDLEUP 0x0040
#define MOUSEEVENTF_WHEEL 0x0800
#define MOUSEEVENTF_VIRTUALDESK 0x4000
// With this flag dx and dy are positions from 0 to 65535 across the whole screen, not pixels: the
// middle is about 32768 at any resolution. Without it they are movements from the current place.
#define MOUSEEVENTF_ABSOLUTE 0x8000

#define KEYEVENTF_EXTENDEDKEY 0x0001
#define KEYEVENTF_KEYUP 0x0002
#define KEYEVENTF_SILENT 0x0004

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extraInfo);
// One call is one half of a key stroke: a press without a second call with KEYEVENTF_KEYUP leaves
// the key down.
void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extraInfo);
// Sends the pointer's messages to this window even outside it, until ReleaseCapture or another
// capture. The window losing it gets WM_CAPTURECHANGED, the place to end a drag.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL GetCursorPos(LPPOINT point);
// The most time between the downs of a double tap, in milliseconds.
UINT GetDoubleClickTime();
// The top bit says the key is down, which makes the SHORT negative; the low bit is the toggle of
// keys such as VK_CAPITAL. The state fits the message being handled, while GetAsyncKeyState reads
// the present moment.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// The number pad's digits are their own keys: 0 is 0x60 here but 0x30, its ASCII code, on the main
// row. Letters likewise use the codes of their capitals.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// Key messages carry VK_SHIFT, VK_CONTROL or VK_MENU for either side; the left and right codes are
// for asking GetKeyState and GetAsyncKeyState.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OFF 0xDF
// Pocket PC hardware keys: the application buttons and the navigation pad's action key.
#define VK_TSOFT1 VK_F1
#define VK_TSOFT2 VK_F2
#define VK_TTALK VK_F3
#define VK_TEND VK_F4
#define VK_THOME VK_LWIN
// An alias like its neighbours, so the action key cannot be told from Enter by its code, and a
// switch with a case for both names does not compile.
#define VK_TACTION VK_RETURN
#define VK_TUP VK_UP
#define VK_TDOWN VK_DOWN
#define VK_TLEFT VK_LEFT
#define VK_TRIGHT VK_RIGHT

// --- Display modes ------------------------------------------------------------------------

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

// The device's DEVMODEW: the display's orientation is its last member.
typedef struct _devicemodeW {
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    // The caller sets this to sizeof(DEVMODEW), 192, before passing the record.
    WORD dmSize;
    WORD dmDriverExtra;
    // DM_ bits naming the members that count. A member filled in without its bit is ignored: a
    // rotation needs DM_DISPLAYORIENTATION as well as dmDisplayOrientation.
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    WCHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmDisplayOrientation;
} DEVMODEW, *PDEVMODEW, *LPDEVMODEW;
typedef DEVMODEW DEVMODE;
typedef LPDEVMODEW LPDEVMODE;
static_assert(sizeof(DEVMODEW) == 192, "DEVMODEW keeps the device's layout");
// The 32-character name takes 64 bytes and two WORDs bring dmSize to 68; two more WORDs bring
// dmFields to 72.
static_assert(offsetof(DEVMODEW, dmSize) == 68 && offsetof(DEVMODEW, dmFields) == 72);
// From 76, thirteen shorts reach 102, the form name 166 and dmLogPixels 168; dmBitsPerPel then
// puts dmPelsWidth at 172, and four DWORDs later the orientation is at 188.
static_assert(offsetof(DEVMODEW, dmPelsWidth) == 172 && offsetof(DEVMODEW, dmDisplayOrientation) == 188);

#define DM_ORIENTATION 0x00000001L
#define DM_BITSPERPEL 0x00040000L
#define DM_PELSWIDTH 0x00080000L
#define DM_PELSHEIGHT 0x00100000L
#define DM_DISPLAYFLAGS 0x00200000L
#define DM_DISPLAYFREQUENCY 0x00400000L
#define DM_DISPLAYORIENTATION 0x00800000L
// Used with CDS_TEST to ask which turns the display can make; the answer comes back in
// dmDisplayOrientation as DMDO_ bits.
#define DM_DISPLAYQUERYORIENTATION 0x01000000L

#define DMDO_0 0
#define DMDO_90 1
#define DMDO_180 2
// 4 and not 3, because the turns are bits that can be combined: 5 means 90 and 270 degrees. Do not
// multiply the value by 90 to get an angle.
#define DMDO_270 4
#define DMDO_DEFAULT DMDO_0

#define CDS_UPDATEREGISTRY 0x00000001
#define CDS_TEST 0x00000002
#define CDS_FULLSCREEN 0x00000004
#define CDS_VIDEOPARAMETERS 0x00000020
#define CDS_RESET 0x40000000

#define DISP_CHANGE_SUCCESSFUL 0
// Positive, while the failures are negative, so only a comparison with DISP_CHANGE_SUCCESSFUL
// tells that the mode is in force now.
#define DISP_CHANGE_RESTART 1
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define DISP_CHANGE_NOTUPDATED (-3)
#define DISP_CHANGE_BADFLAGS (-4)
#define DISP_CHANGE_BADPARAM (-5)

LONG ChangeDisplaySettingsEx(LPCWSTR deviceName, LPDEVMODEW mode, HWND hwnd, DWORD flags, LPVOID param);
#define ChangeDisplaySettingsExW ChangeDisplaySettingsEx

// --- System metrics and colours -----------------------------------------------------------

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80

int GetSystemMetrics(int index);

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_STATIC 25
#define COLOR_STATICTEXT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT
// On the device, "system colour + this bit" names the system colour where a colour is asked for.
#define SYS_COLOR_INDEX_FLAG 0x40000000

// The colour has red in the lowest byte: 0x000000FF is pure red, not blue.
DWORD GetSysColor(int index);

// Cursors: the device shows none, but programs load and set the standard one.
#define IDC_ARROW MAKEINTRESOURCE(32512)
// MAKEINTRESOURCE puts the number where a name's pointer would go, so these values must not be
// read as strings.
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)
