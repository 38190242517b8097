// Image lists: images of one size cut from strip bitmaps, each with its mask, drawn by index.
#pragma once

#include "ce/base.h"

// ImageList_Create's flags: a mask, and the colour depth of the images.
#define ILC_MASK 0x0001u
#define ILC_COLOR 0x0000u
#define ILC_COLORDDB 0x00FEu
#define ILC_COLOR4 0x0004u
#define ILC_COLOR8 0x0008u
#define ILC_COLOR16 0x0010u
#define ILC_COLOR24 0x0018u
#define ILC_COLOR32 0x0020u

// ImageList_Draw's styles.
#define ILD_NORMAL 0x0000u
#define ILD_TRANSPARENT 0x0001u
#define ILD_BLEND25 0x0002u
#define ILD_BLEND50 0x0004u
#define ILD_MASK 0x0010u
#define ILD_FOCUS ILD_BLEND25
#define ILD_SELECTED ILD_BLEND50

#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

// A list of `initial` room growing by `grow` images of cx x cy pixels; NULL on failure.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Cuts the bitmap into as many images as its width holds, appended; the index of the first
// new image, or -1. `mask` is a monochrome bitmap of the same size, or NULL.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As ImageList_Add, the mask taken from the pixels of colour `maskColor` (transparent).
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
BOOL ImageList_Remove(HIMAGELIST list, int index);  // -1 removes every image
// ILD_NORMAL fills the transparent pixels with the list's background colour, or leaves them
// when that is CLR_NONE (a masked list's default); ILD_TRANSPARENT always leaves them.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour);  // the previous one
COLORREF ImageList_GetBkColor(HIMAGELIST list);
