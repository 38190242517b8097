// Dialog units: a template's coordinates are quarters of the font's average character width
// and eighths of its height.
#pragma once

#include <windows.h>

#include <string>

namespace ce {

// The font a template asks for. "MS Shell Dlg" and "MS Shell Dlg 2" are the desktop's
// aliases for its dialog face; the device has no such face, so they name its system font.
LOGFONTW DialogFontRequest(const std::u16string& face, int pointSize, int weight, bool italic);

// The base units of a font on the screen: average width of the 52 Latin letters (rounded)
// and the character height.
SIZE DialogBaseUnits(HFONT font);

// A dialog-unit value in pixels, rounded to the nearest: horizontal ones in quarters of the
// base width, vertical ones in eighths of the base height.
int DialogX(int units, SIZE base);
int DialogY(int units, SIZE base);
// Each coordinate of a rectangle (MapDialogRect).
RECT DialogUnitsToPixels(const RECT& units, SIZE base);

}  // namespace ce
