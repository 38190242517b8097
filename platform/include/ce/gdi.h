// Drawing: device contexts and what they tell about the device they draw on.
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

// GetDC(NULL) draws on the whole screen; GetDC(hwnd) on the window's client area.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
int GetDeviceCaps(HDC dc, int index);

// Bitmaps and drawing objects.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
BOOL DeleteObject(HGDIOBJ object);

// The system's cursors (IDC_ARROW, IDC_WAIT); a program's module carries none.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyCursor(HCURSOR cursor);
