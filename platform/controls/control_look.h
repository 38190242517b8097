// How the standard controls look on this device: black one-pixel frames on white, grey
// for anything disabled, and the system's control font, all scaled with the screen.
#pragma once

#include <windows.h>

#include <string>

namespace ce::look {

// 2 on a 480×640 (or larger) screen, 1 otherwise.
int Scale();

// The font of controls; the caller deletes it.
HFONT ControlFont(bool bold = false);

inline constexpr COLORREF kInk = RGB(0, 0, 0);
inline constexpr COLORREF kPaper = RGB(0xFF, 0xFF, 0xFF);
inline constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);      // disabled text and frames
inline constexpr COLORREF kLine = RGB(0xA0, 0xA0, 0xA0);      // group frames, separators
inline constexpr COLORREF kHighlight = RGB(0x00, 0x00, 0x80);  // a chosen list entry or menu item

void Fill(HDC dc, const RECT& r, COLORREF colour);
// A frame `thickness` pixels wide just inside `r`.
void Frame(HDC dc, const RECT& r, COLORREF colour, int thickness = 1);
// One line of text in `box`, clipped to it.
void Text(HDC dc, const WCHAR* text, RECT box, UINT format, COLORREF colour, HFONT font);
SIZE TextSize(HDC dc, const WCHAR* text, HFONT font);
// A small solid triangle pointing down (combo boxes) or right (popup items), centred in `box`.
void ArrowDown(HDC dc, const RECT& box, COLORREF colour);
void ArrowRight(HDC dc, const RECT& box, COLORREF colour);
// A list's vertical scroll bar: the track, the two arrow boxes and the thumb.
void ScrollBar(HDC dc, const RECT& bar, const RECT& up, const RECT& down, const RECT& thumb);
// A check mark in `box`.
void Check(HDC dc, const RECT& box, COLORREF colour);

// The window's text (as its stored title), for painting.
std::u16string TextOf(HWND hwnd);

}  // namespace ce::look
