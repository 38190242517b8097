/*
 * Forwards screen capture, pixel reading and message-box answers to the probe layer, and turns
 * what comes back into text for the runner's failure lines. An empty string is the success value
 * throughout, so a caller tests for emptiness. No state is kept here between calls.
 */
#include "tools/handheld/facilities.h"

#include <windows.h>

#include <cstdio>

#include "platform/probe/message_box_probe.h"
#include "platform/probe/screen_probe.h"

namespace handheld {

namespace {

std::string Hex(uint32_t rgb) {
    char text[8];
    // The eight bytes hold the '#', six digits and the terminator exactly. The mask drops bits
    // above 24, which would otherwise need more digits and be cut short; 0xFF00 gives #00FF00.
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
    return text;
}

}  // namespace

std::string SaveScreenshot(const std::filesystem::path& png) {
    std::string error;
    if (!ce::probe::CaptureScreenPng(png, nullptr, &error))
        return "cannot capture the screen into " + png.string() + (error.empty() ? "" : ": " + error);
    return "";
}

// The colour is 0x00RRGGBB: a value with bits above 24 set never matches, because the converted
// pixel has a zero top byte.
std::string CheckPixel(int x, int y, uint32_t rgb) {
    COLORREF c = ce::probe::ScreenPixel(x, y);
    // CLR_INVALID is 0xFFFFFFFF, so this test has to come before the conversion, which would
    // reduce it to 0xFFFFFF and let a point off the screen pass as white.
    if (c == CLR_INVALID) return "the point is off the screen";
    // COLORREF keeps red in the low byte.
    uint32_t seen = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    if (seen != rgb) return "the pixel is " + Hex(seen) + ", not " + Hex(rgb);
    return "";
}

std::string QueueMessageBoxAnswer(int button) {
    if (!ce::probe::AnswerNextMessageBox(button))
        return "not a message-box button: " + std::to_string(button);
    return "";
}

}  // namespace handheld
