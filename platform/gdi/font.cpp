/*
 * Turns a LOGFONTW into a font that can draw, and answers what programs ask about it. MakeTextFont
 * picks a font file, finds it on disk and opens a rasteriser on it; the TextFont keeps the request
 * beside the rasteriser, so face name and character set are reported from the request while sizes
 * come from the file drawn with. FontOf goes from a context to such a font and needs the graphics
 * lock, since it briefly empties the context's font slot.
 */
#include "platform/gdi/font.h"

#include <cstring>

#include "platform/gdi/device_context.h"
#include "platform/kernel/device.h"

namespace ce {

namespace {

constexpr std::u16string_view kSystemFace = u"Tahoma";

std::u16string_view NameOf(const LOGFONTW& f) {
    size_t n = 0;
    while (n < LF_FACESIZE && f.lfFaceName[n]) ++n;
    return {f.lfFaceName, n};
}

// The font object a context holds. The context keeps it behind its font slot; selecting
// nothing and putting the same handle back, under the graphics lock, reads it out unchanged.
std::shared_ptr<Font> SelectedFontObject(DeviceContext& dc) {
    uint32_t handle = dc.SelectFont(0, nullptr);
    auto font = Device::Current().Handles().Get<Font>(handle);
    dc.SelectFont(handle, font);
    return font;
}

}  // namespace

std::u16string TextFont::FaceName() const {
    std::u16string_view name = NameOf(request_);
    return std::u16string(name.empty() ? kSystemFace : name);
}

TEXTMETRICW TextFont::TextMetrics() const {
    const FontMetrics& m = Metrics();
    TEXTMETRICW tm{};
    tm.tmHeight = m.height;
    tm.tmAscent = m.ascent;
    tm.tmDescent = m.descent;
    tm.tmInternalLeading = m.internalLeading;
    tm.tmExternalLeading = m.externalLeading;
    tm.tmAveCharWidth = m.aveCharWidth;
    tm.tmMaxCharWidth = m.maxCharWidth;
    // Only two weights are reported: a request of 600 reads back as 700 (FW_BOLD), one of 500 as
    // 400 (FW_NORMAL).
    tm.tmWeight = Bold() ? FW_BOLD : FW_NORMAL;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = Italic() ? 1 : 0;
    tm.tmUnderlined = Underline() ? 1 : 0;
    tm.tmStruckOut = StrikeOut() ? 1 : 0;
    // TMPF_FIXED_PITCH is set for a variable-pitch face, as the device reports it.
    tm.tmPitchAndFamily =
        BYTE((FixedPitch() ? FF_MODERN : FF_SWISS | TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE);
    // DEFAULT_CHARSET is a wish rather than a character set, so ANSI_CHARSET is reported for it.
    tm.tmCharSet = request_.lfCharSet == DEFAULT_CHARSET ? BYTE(ANSI_CHARSET) : request_.lfCharSet;
    return tm;
}

// `error` and `why` are written on failure only, and either may be null.
std::shared_ptr<TextFont> MakeTextFont(const LOGFONTW& request, DWORD* error, std::string* why) {
    auto fail = [&](DWORD code, std::string reason) {
        if (error) *error = code;
        if (why) *why = std::move(reason);
        return nullptr;
    };
    FontChoice choice = ChooseFontFile(request);
    std::filesystem::path file =
        LocateFontFile(choice.file, std::string(kDejaVuFolder), std::string(kFontRoot));
    if (file.empty())
        return fail(ERROR_FILE_NOT_FOUND, std::string("no font file ") + std::string(choice.file) +
                                              " under " + std::string(kFontRoot));
    // The sign of lfHeight is passed on (-20 stays -20); a negative width becomes 0. Boldness is
    // not passed, because the chosen file already carries it.
    RasterRequest raster;
    raster.height = request.lfHeight != 0 ? static_cast<int>(request.lfHeight) : kDefaultCellHeight;
    raster.width = request.lfWidth > 0 ? static_cast<int>(request.lfWidth) : 0;
    raster.italic = request.lfItalic != 0;
    raster.monochrome = request.lfQuality == NONANTIALIASED_QUALITY;
    std::string reason;
    auto r = FontRasterizer::Open(file, raster, &reason);
    if (!r) return fail(ERROR_INVALID_DATA, reason);
    return std::make_shared<TextFont>(request, choice, std::move(r));
}

LOGFONTW SystemFontRequest() {
    LOGFONTW f{};
    f.lfHeight = 0;
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = DEFAULT_CHARSET;
    f.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // No terminator is copied: the zeroed structure supplies it after the six letters.
    std::copy(kSystemFace.begin(), kSystemFace.end(), f.lfFaceName);
    return f;
}

std::shared_ptr<const TextFont> FontOf(DeviceContext& dc) {
    // The stock font is a Font but no TextFont, so the cast gives null for it, as it does for a
    // null object, and the system font is used.
    if (auto font = std::dynamic_pointer_cast<TextFont>(SelectedFontObject(dc))) return font;
    // The stock font carries no face of its own; it is made afresh when drawn with.
    return MakeTextFont(SystemFontRequest(), nullptr);
}

bool DescribeFont(const GdiObject& object, LOGFONTW* out) {
    // TextFont derives from Font, so it has to be tested first; the other way round every font
    // would be described as the system font.
    if (auto* font = dynamic_cast<const TextFont*>(&object)) {
        *out = font->Request();
        return true;
    }
    if (dynamic_cast<const Font*>(&object)) {
        *out = SystemFontRequest();
        return true;
    }
    return false;
}

}  // namespace ce
