// Drawing: device contexts, bitmaps, brushes and pens, copying pixels between contexts,
// filling and outlining, and painting a window.
#pragma once

#include "ce/base.h"

// GetDeviceCaps
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define COLORRES 108

#define DT_RASDISPLAY 1

#define CLR_INVALID 0xFFFFFFFF

// Raster operations of BitBlt and StretchBlt.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define NOTSRCCOPY 0x00330008
#define DSTINVERT 0x00550009
#define PATCOPY 0x00F00021
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// SetStretchBltMode: every mode picks the nearest source pixel on this device.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// SetBkMode
#define TRANSPARENT 1
#define OPAQUE 2

// GetStockObject
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

// CreatePen
#define PS_SOLID 0
#define PS_DASH 1
#define PS_NULL 5

// LOGBRUSH styles
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    LONG lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

// --- Device contexts ----------------------------------------------------------------------

// GetDC(NULL) draws on the whole screen; GetDC(hwnd) on the window's client area, with
// (0, 0) at its top-left corner, clipped to what of it shows (its children, and windows in
// front of it, are left alone). GetWindowDC covers the whole window rectangle the same way.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
// 1 when released; 0 for a memory context, a handle that is no context, or another window's.
int ReleaseDC(HWND hwnd, HDC dc);
int GetDeviceCaps(HDC dc, int index);
// A memory context with a 1 x 1 monochrome bitmap selected; `dc` may be NULL (the screen).
HDC CreateCompatibleDC(HDC dc);
// Memory contexts only: a context from GetDC goes back with ReleaseDC. Deselects everything.
BOOL DeleteDC(HDC dc);
// Bitmaps go into memory contexts only, and into one context at a time; returns the
// object of the same kind selected before, NULL on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// --- Objects ------------------------------------------------------------------------------

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
#define LoadBitmap LoadBitmapW
// At the screen's depth; compatible with a memory context, the depth of its bitmap (so a
// context that still holds its first bitmap gives a monochrome one).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Rows of `bits` are WORD-aligned, top row first; 1, 16 (5-6-5), 24 or 32 bits per pixel.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH GetSysColorBrush(int index);
HPEN CreatePen(int style, int width, COLORREF color);
HGDIOBJ GetStockObject(int index);
// A stock object stays and the call succeeds; an object selected into a context is refused.
BOOL DeleteObject(HGDIOBJ object);
// BITMAP for a bitmap, LOGBRUSH for a brush, LOGPEN for a pen; bytes written (or needed
// when `buffer` is NULL), 0 on failure.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
#define GetObject GetObjectW

// --- Pixels -------------------------------------------------------------------------------

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// A stretching copy that leaves every source pixel of the colour `transparent` unpainted.
// `src` is a device context or a bitmap handle, as the device accepts either.
BOOL TransparentImage(HDC dst, int x, int y, int width, int height, HANDLE src, int sx, int sy, int sw,
                      int sh, COLORREF transparent);
BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                    UINT transparent);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

// --- Shapes -------------------------------------------------------------------------------

// `brush` may also be a system colour plus one, as (HBRUSH)(COLOR_WINDOW + 1).
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL LineTo(HDC dc, int x, int y);

// --- Painting -----------------------------------------------------------------------------

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// The system's cursors (IDC_ARROW, IDC_WAIT); a program's module carries none.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyCursor(HCURSOR cursor);
// The current cursor; the previous one, or NULL. The device draws the wait cursor (IDC_WAIT) at
// the screen's centre while it is current and shown; other cursors are never drawn.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Counts shows up and hides down; the cursor is shown while the count is 0 or more. The new count.
int ShowCursor(BOOL show);
