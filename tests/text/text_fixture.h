// What the text tests share: a booted device and a white 24-bit canvas in a memory context,
// whose pixels are read straight from the bitmap, and fonts made from a few fields.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "tests/support/device_fixture.h"

namespace text_test {

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);

// The smallest rectangle holding every pixel that is not the background; empty for none.
struct Ink {
    // Right and bottom lie one past the last inked column and row: a single inked pixel at (3, 4)
    // gives {3, 4, 4, 5}.
    RECT box{};
    int pixels = 0;
    bool Empty() const { return pixels == 0; }
};

inline LOGFONTW Request(const char16_t* face, int height, int weight = FW_NORMAL) {
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfWeight = weight;
    // Copies at most LF_FACESIZE - 1 characters. The zeroed struct supplies the terminator, so a
    // longer name is cut and still ends properly.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) f.lfFaceName[i] = face[i];
    return f;
}

class Canvas {
public:
    Canvas(int width, int height, COLORREF background = kWhite) : width_(width), height_(height) {
        bitmap_ = CreateBitmap(width, height, 1, 24, nullptr);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bitmap_);
        Clear(background);
    }
    ~Canvas() {
        // GDI does not delete a bitmap that is still selected into a context, so the old one goes
        // back first.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    // A copy would release the same context and bitmap a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    void Clear(COLORREF c) {
        // InkOf counts as ink whatever differs from this colour. Filling the canvas through dc()
        // leaves it unchanged, so such a fill would itself count as ink.
        background_ = c;
        HBRUSH b = CreateSolidBrush(c);
        RECT all{0, 0, width_, height_};
        FillRect(dc_, &all, b);
        DeleteObject(b);
    }
    // 0x00RRGGBB pixels, top row first.
    std::vector<uint32_t> Pixels() const {
        return ce::Device::Current().Handles().Get<ce::Bitmap>(bitmap_.value)->Pixels();
    }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
    Ink InkOf(const RECT* within = nullptr) const {
        Ink ink;
        // The box starts inside out, so the first inked pixel sets all four edges through min and
        // max. If none turns up, it is zeroed after the loop.
        ink.box = RECT{width_, height_, 0, 0};
        auto px = Pixels();
        // A COLORREF holds red in its low byte, while Pixels() holds it in bits 16 to 23, so red
        // and blue change places: kRed, 0x000000FF, becomes 0x00FF0000.
        uint32_t bg = (background_ & 0xFF) << 16 | (background_ & 0xFF00) | (background_ >> 16 & 0xFF);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                if (px[size_t(y) * width_ + x] == bg) continue;
                if (within &&
                    (x < within->left || x >= within->right || y < within->top || y >= within->bottom))
                    continue;
                ++ink.pixels;
                ink.box.left = std::min<LONG>(ink.box.left, x);
                ink.box.top = std::min<LONG>(ink.box.top, y);
                ink.box.right = std::max<LONG>(ink.box.right, x + 1);
                ink.box.bottom = std::max<LONG>(ink.box.bottom, y + 1);
            }
        if (!ink.pixels) ink.box = RECT{};
        return ink;
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_, height_;
    COLORREF background_ = kWhite;
    HBITMAP bitmap_{};
    HDC dc_{};
    HGDIOBJ old_{};
};

// A font selected into a context for a test's length.
class Selected {
public:
    Selected(HDC dc, const LOGFONTW& request) : dc_(dc), font_(CreateFontIndirectW(&request)) {
        old_ = SelectObject(dc_, font_);
    }
    ~Selected() {
        // The old font returns before this one is deleted, so the context must outlive this
        // object: declare it after its Canvas. Nested selections unwind in reverse order, each
        // restoring the font it found.
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;
    HFONT font() const { return font_; }

private:
    HDC dc_{};
    HFONT font_{};
    HGDIOBJ old_{};
};

inline SIZE Extent(HDC dc, const std::u16string& s) {
    SIZE size{};
    GetTextExtentPoint32W(dc, s.c_str(), int(s.size()), &size);
    return size;
}

inline TEXTMETRICW Metrics(HDC dc) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm;
}

using TextTest = ce::testing::DeviceTest;

}  // namespace text_test
