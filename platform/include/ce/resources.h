// Module resources: finding and loading the compiled resources linked into a program or
// library (strings, icons, custom data), with the names and values of the device's API.
#pragma once

#include "ce/base.h"

// Standard resource types.
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

// The system's own icons, for LoadIconW(NULL, ...).
#ifndef IDI_APPLICATION
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK
#endif

// LoadImageW.
#ifndef IMAGE_BITMAP
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#endif
#ifndef LR_DEFAULTCOLOR
#define LR_DEFAULTCOLOR 0x0000
#define LR_MONOCHROME 0x0001
#define LR_LOADFROMFILE 0x0010
#define LR_DEFAULTSIZE 0x0040
#define LR_SHARED 0x8000
#endif

// HMODULE null means the calling process's program image. A type or name is either
// MAKEINTRESOURCE(ordinal), "#ordinal", or a string compared without regard to case.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource's bytes inside the mapped module; valid while the module stays loaded.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);

// Copies string `id` of the module's string table into `buffer`, cut to capacity - 1
// characters and always terminated; returns the characters copied (0 when there is no such
// string, the buffer then holding ""). With capacity 0, `buffer` receives a read-only pointer
// to the string inside the module (not terminated) and the string's length is returned.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity);

// The icon group `name` of the module, as the image that suits the device's screen (32×32 on
// a 240×320 screen, 64×64 on 480×640; the nearest size otherwise). Each call makes an icon of
// the calling process, released by DestroyIcon or when the process exits.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyIcon(HICON icon);
// IMAGE_ICON only: the image nearest to cx×cy (the device's icon size with 0 or LR_DEFAULTSIZE).
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);

#define FindResource FindResourceW
#define LoadString LoadStringW
#define LoadIcon LoadIconW
#define LoadImage LoadImageW
