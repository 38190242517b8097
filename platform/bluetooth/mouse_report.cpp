/*
 * Packs signed mouse counts into a report's two parameters and unpacks them again. SplitMotion
 * cuts a motion into steps that fit a signed byte and passes each to EncodeReport, which throws on
 * a count that does not fit; the three readers undo the packing. Nothing is kept between calls.
 */
#include "platform/bluetooth/mouse_report.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace ce {

namespace {

uint32_t Byte(int count) {
    if (count < -kMaxReportStep || count > kMaxReportStep)
        throw std::invalid_argument("a mouse report carries at most 127 counts per axis");
    // The unsigned byte keeps a negative count inside its own field: -1 becomes 0xFF, not
    // 0xFFFFFFFF.
    return static_cast<uint8_t>(static_cast<int8_t>(count));
}

int Signed(uint32_t byte) {
    return static_cast<int8_t>(static_cast<uint8_t>(byte));
}

int Step(int& remaining) {
    const int step = std::clamp(remaining, -kMaxReportStep, kMaxReportStep);
    remaining -= step;
    return step;
}

// Rounds up: 0 needs 0 steps, 127 needs 1, 128 needs 2.
int StepsFor(int count) {
    return (std::abs(count) + kMaxReportStep - 1) / kMaxReportStep;
}

}  // namespace

uint32_t ButtonFlag(MouseButton button, bool pressed) {
    switch (button) {
        case MouseButton::Left:
            return pressed ? 0x02 : 0x04;
        case MouseButton::Right:
            return pressed ? 0x08 : 0x10;
        case MouseButton::Middle:
            return pressed ? 0x20 : 0x40;
    }
    return 0;
}

WireReport EncodeReport(int dx, int dy, int wheel, uint32_t buttons) {
    return {Byte(wheel) | (Byte(dx) << 16) | (Byte(dy) << 24), buttons};
}

std::vector<WireReport> SplitMotion(int dx, int dy, int wheel) {
    // Counts beyond what an int holds after negation are not motions a mouse makes.
    constexpr int kLimit = 1 << 24;
    if (std::abs(static_cast<long long>(dx)) > kLimit || std::abs(static_cast<long long>(dy)) > kLimit ||
        std::abs(static_cast<long long>(wheel)) > kLimit)
        throw std::invalid_argument("mouse motion too large");
    // The longest axis decides, and no motion still gives one zero report. For dx 300 and dy -10,
    // three reports carry dx 127, 127, 46 and dy -10, 0, 0.
    const int reports = std::max({StepsFor(dx), StepsFor(dy), StepsFor(wheel), 1});
    std::vector<WireReport> out;
    out.reserve(static_cast<size_t>(reports));
    for (int i = 0; i < reports; ++i) {
        const int x = Step(dx), y = Step(dy), w = Step(wheel);
        out.push_back(EncodeReport(x, y, w, 0));
    }
    return out;
}

int ReportWheel(uint32_t wParam) {
    return Signed(wParam);
}
// The shift leaves dy above the low byte; Signed drops it.
int ReportDx(uint32_t wParam) {
    return Signed(wParam >> 16);
}
int ReportDy(uint32_t wParam) {
    return Signed(wParam >> 24);
}

}  // namespace ce
