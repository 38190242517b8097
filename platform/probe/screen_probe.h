// Looking at the screen from a test or the runner: pixels, PNG captures and the
// framebuffer's byte counters. Nothing here counts as a read of the framebuffer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ce/base.h"
#include "platform/gdi/graphics.h"

namespace ce::probe {

SIZE ScreenSize();
// The colour (COLORREF) at a screen point; CLR_INVALID outside the screen.
COLORREF ScreenPixel(int x, int y);
// The colours (COLORREF) of a screen rectangle, row by row; the rectangle is cut to the screen.
std::vector<COLORREF> ScreenPixels(const RECT& area);

// An 8-bit RGB PNG of the screen or of a rectangle of it (cut to the screen). The same pixels
// always give the same bytes: no time stamp or text chunk is written. Empty with `error` set
// when the area is empty.
std::vector<uint8_t> EncodeScreenPng(const RECT* area = nullptr, std::string* error = nullptr);
bool CaptureScreenPng(const std::filesystem::path& file, const RECT* area = nullptr,
                      std::string* error = nullptr);

FramebufferCounters ScreenCounters();
void ResetScreenCounters();

}  // namespace ce::probe
