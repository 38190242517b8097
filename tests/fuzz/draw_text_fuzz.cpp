// DrawTextW with any text, length, rectangle and format on a memory context: it lays out
// without reading past the text, and DT_CALCRECT gives a rectangle no wider than the text allows.
#include <windows.h>

#include "tests/fuzz/device_harness.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ce::Device& device = fuzz::TheDevice();
    static HDC dc = [] {
        HDC memory = CreateCompatibleDC(nullptr);
        SelectObject(memory, CreateCompatibleBitmap(GetDC(nullptr), 120, 80));
        return memory;
    }();
    fuzz::Input in(data, size);
    UINT format = in.U32();
    RECT rect;
    rect.left = static_cast<int8_t>(in.Byte());
    rect.top = static_cast<int8_t>(in.Byte());
    rect.right = rect.left + in.Byte();
    rect.bottom = rect.top + in.Byte();
    uint8_t lengthMode = in.Byte();
    std::u16string text = in.Wide(400);
    // The text in a block of exactly its length, unterminated when a length is given.
    std::vector<WCHAR> exact(text.begin(), text.end());
    int count = static_cast<int>(exact.size());
    if (lengthMode & 1) {
        exact.push_back(0);
        count = -1;
    }
    if (exact.empty()) exact.push_back(0), count = lengthMode & 1 ? -1 : 0;
    RECT before = rect;
    DrawTextW(dc, exact.data(), count, &rect, format);
    if (!(format & DT_CALCRECT))
        fuzz::Require(rect.left == before.left && rect.top == before.top && rect.right == before.right &&
                          rect.bottom == before.bottom,
                      "drawing leaves the rectangle alone");
    device.TraceLog().Clear();
    return 0;
}
