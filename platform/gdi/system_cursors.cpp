/*
 * Draws two cursor images in code, as rows of pixels with alpha in the top byte, and wraps each in
 * an Icon. The arrow has one size; the hourglass is drawn once at its basic size and then enlarged
 * by repeating pixels.
 */
#include "platform/gdi/system_cursors.h"

#include <cstdlib>
#include <vector>

namespace ce {

namespace {

constexpr uint32_t kClear = 0x00000000u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kSand = 0xFFE0A020u;

}  // namespace

std::shared_ptr<Icon> MakeArrowCursor() {
    const int w = 12, h = 19;
    std::vector<uint32_t> pixels(w * h, kClear);
    for (int y = 0; y < h; ++y) {
        // The right edge moves out one pixel a row, to 11 in row 11, then back two a row: 10 in
        // row 13, 0 in row 18. The x < w test below keeps row 12, where it is 12, inside its own
        // row.
        int right = y < 12 ? y : 12 - (y - 12) * 2;
        for (int x = 0; x <= right && x < w; ++x) {
            bool edge = x == 0 || x == right || y == h - 1;
            pixels[y * w + x] = edge ? kBlack : kWhite;
        }
    }
    return std::make_shared<Icon>(w, h, std::move(pixels));
}

std::shared_ptr<Icon> MakeWaitCursor(int scale) {
    const int w = 20, h = 28, mid = h / 2, cx = w / 2;
    std::vector<uint32_t> art(w * h, kClear);
    auto at = [&](int x, int y) -> uint32_t& { return art[y * w + x]; };
    for (int y = 0; y < h; ++y) {
        if (y < 2 || y >= h - 2) {  // the two caps
            for (int x = 0; x < w; ++x) at(x, y) = kBlack;
            continue;
        }
        // The glass narrows from the caps to a neck of two pixels in the middle.
        int fromMid = std::abs(y - mid + (y < mid ? 1 : 0));
        // Rows 13 and 14 both have fromMid 0, so half is 1 and the glass spans x 8 to 11: two
        // pixels between two black edges. Rows 2 and 25 have fromMid 11, so half is 7 and it spans
        // 2 to 17.
        int half = 1 + (cx - 3) * fromMid / (mid - 2);
        int left = cx - half - 1, right = cx + half;
        for (int x = left; x <= right; ++x) {
            bool edge = x == left || x == right;
            // With these sizes the pile fills rows 21 to 25 and the rest rows 10 to 13; the stream
            // joins them through columns 9 and 10.
            bool pile = y > mid && fromMid > (mid - 2) / 2;  // run down into the lower bulb
            bool rest = y < mid && fromMid < 4;              // still above the neck
            bool stream = y >= mid && x >= cx - 1 && x <= cx;
            bool sand = pile || rest || stream;
            at(x, y) = edge ? kBlack : sand ? kSand : kWhite;
        }
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(w * scale) * (h * scale));
    // Integer division repeats the art: at scale 2, output columns 0 and 1 both read art column 0,
    // so each art pixel becomes a 2 × 2 block.
    for (int y = 0; y < h * scale; ++y)
        for (int x = 0; x < w * scale; ++x) pixels[y * w * scale + x] = at(x / scale, y / scale);
    return std::make_shared<Icon>(w * scale, h * scale, std::move(pixels));
}

}  // namespace ce
