// Drawing objects in the device's handle table: brushes, pens and fonts (bitmaps are in
// bitmap.h). Each knows how many device contexts hold it selected, because the device
// refuses to delete an object that is still selected, and whether it is a stock object,
// which DeleteObject leaves alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/kernel/handle_table.h"

namespace ce {

class GdiObject : public KernelObject {
public:
    int SelectedCount() const { return selected_.load(std::memory_order_acquire); }
    void Selected() { selected_.fetch_add(1, std::memory_order_acq_rel); }
    void Deselected() { selected_.fetch_sub(1, std::memory_order_acq_rel); }
    bool IsStock() const { return stock_; }
    void MarkStock() { stock_ = true; }

private:
    // Atomic: a context that goes away with its process deselects from whatever thread closes it.
    std::atomic<int> selected_{0};
    bool stock_ = false;  // set once, before the handle is handed out
};

class Brush : public GdiObject {
public:
    // A solid brush of one colour (0x00RRGGBB), or the hollow brush that paints nothing.
    static constexpr struct HollowTag {
    } kHollow{};
    explicit Brush(uint32_t pixel) : pixel_(pixel & 0xFFFFFF) {}
    explicit Brush(HollowTag) : hollow_(true) {}
    const char* Kind() const override { return "brush"; }
    static constexpr HandleKind kHandleKind = HandleKind::Brush;
    using HandleKindOwner = Brush;
    HandleKind Tag() const override { return kHandleKind; }
    bool Hollow() const { return hollow_; }
    uint32_t Pixel() const { return pixel_; }

private:
    uint32_t pixel_ = 0;
    bool hollow_ = false;
};

class Pen : public GdiObject {
public:
    Pen(int style, int width, uint32_t pixel)
        : style_(style), width_(width < 1 ? 1 : width), pixel_(pixel & 0xFFFFFF) {}
    const char* Kind() const override { return "pen"; }
    static constexpr HandleKind kHandleKind = HandleKind::Pen;
    using HandleKindOwner = Pen;
    HandleKind Tag() const override { return kHandleKind; }
    int Style() const { return style_; }  // PS_SOLID, PS_DASH (drawn solid) or PS_NULL
    int Width() const { return width_; }
    uint32_t Pixel() const { return pixel_; }
    bool Null() const { return style_ == 5; }  // PS_NULL

private:
    int style_;
    int width_;
    uint32_t pixel_;
};

// The system font: text drawing is not there yet, but contexts hold a font as programs expect.
class Font : public GdiObject {
public:
    const char* Kind() const override { return "font"; }
    static constexpr HandleKind kHandleKind = HandleKind::Font;
    using HandleKindOwner = Font;
    HandleKind Tag() const override { return kHandleKind; }
};

// The kinds of drawing object: bitmaps, brushes, pens and fonts.
inline bool IsGdiKind(HandleKind kind) {
    return kind == HandleKind::Bitmap || kind == HandleKind::Brush || kind == HandleKind::Pen ||
           kind == HandleKind::Font;
}


}  // namespace ce
