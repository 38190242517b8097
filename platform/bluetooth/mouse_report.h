// One report of the mouse as the HID driver posts it: two 32-bit message parameters.
//   wParam bits 0-7 wheel, 16-23 dx, 24-31 dy (each a signed 8-bit count; 8-15 are 0)
//   lParam the button changes as mouse_event flags (0x02/0x04 left down/up, 0x08/0x10 right,
//          0x20/0x40 middle)
#pragma once

#include <cstdint>
#include <vector>

namespace ce {

enum class MouseButton { Left, Right, Middle };

// The mouse_event flag of a button change.
uint32_t ButtonFlag(MouseButton button, bool pressed);

struct WireReport {
    uint32_t wParam = 0;
    uint32_t lParam = 0;
    friend bool operator==(const WireReport&, const WireReport&) = default;
};

inline constexpr int kMaxReportStep = 127;  // what one report's signed byte carries, kept symmetric

// One report; each count must lie within ±127 (std::invalid_argument otherwise).
WireReport EncodeReport(int dx, int dy, int wheel, uint32_t buttons);

// A motion (and wheel turn) of any size as the mouse sends it: consecutive reports of at
// most ±127 on each axis, the largest steps first, summing exactly to the whole.
std::vector<WireReport> SplitMotion(int dx, int dy, int wheel = 0);

// The three signed counts of a report's wParam.
int ReportWheel(uint32_t wParam);
int ReportDx(uint32_t wParam);
int ReportDy(uint32_t wParam);

}  // namespace ce
