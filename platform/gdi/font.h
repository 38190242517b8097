// Logical fonts (HFONT): what a program asked for, the face that stands in for it, and the
// rasteriser that draws it. A font is a drawing object like a brush: selected into contexts,
// refused by DeleteObject while one holds it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ce/text.h"
#include "platform/gdi/font_files.h"
#include "platform/gdi/font_rasterizer.h"
#include "platform/gdi/gdi_object.h"

namespace ce {

class DeviceContext;

namespace fault {
inline constexpr std::string_view kFontCreate = "gdi.font";  // CreateFontIndirectW: no font file found
}

// The height a request of 0 gets: a 13-pixel cell, the device's dialog text on its 240 × 320 panel.
inline constexpr int kDefaultCellHeight = 13;

class TextFont : public Font {
public:
    TextFont(const LOGFONTW& request, FontChoice choice, std::shared_ptr<FontRasterizer> raster)
        : request_(request), choice_(choice), raster_(std::move(raster)) {}

    const LOGFONTW& Request() const { return request_; }
    bool Bold() const { return choice_.bold; }
    bool FixedPitch() const { return choice_.fixedPitch; }
    bool Italic() const { return request_.lfItalic != 0; }
    bool Underline() const { return request_.lfUnderline != 0; }
    bool StrikeOut() const { return request_.lfStrikeOut != 0; }
    FontRasterizer& Raster() const { return *raster_; }
    const FontMetrics& Metrics() const { return raster_->Metrics(); }
    // The face name that programs see: the one asked for, or the device's own for none.
    std::u16string FaceName() const;
    TEXTMETRICW TextMetrics() const;

private:
    LOGFONTW request_;
    FontChoice choice_;
    std::shared_ptr<FontRasterizer> raster_;
};

// A font for the request; null with the reason in `error` (a Win32 error code) and `why`.
std::shared_ptr<TextFont> MakeTextFont(const LOGFONTW& request, DWORD* error, std::string* why = nullptr);

// The request behind the stock system font: the device's Tahoma at its default height.
LOGFONTW SystemFontRequest();

// With the graphics lock held: the font a context draws with — the font selected into it, or
// the system font when it holds the stock one. Null only when no font file can be found.
std::shared_ptr<const TextFont> FontOf(DeviceContext& dc);

// GetObject's answer for a font object: its LOGFONTW (the system font's for the stock one).
// False when the object is no font.
bool DescribeFont(const GdiObject& object, LOGFONTW* out);

}  // namespace ce
