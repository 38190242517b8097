/*
 * Opens a font file with FreeType, fixes its pixel size and metrics once, then renders glyphs on
 * demand into 8-bit coverage. Open does all the set-up and hands out the object only when every
 * required step has succeeded, so the metrics can be read without the lock afterwards. GlyphOf
 * works under the mutex because the cache and the face's single glyph slot are shared by all
 * callers.
 */
#include "platform/gdi/font_rasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>

namespace ce {

// The FreeType library and face are owned together: a face lives no longer than its library.
struct FontRasterizer::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes before the library that made it. Either may still be null, because Open can
    // fail halfway and drop the object.
    ~Library() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

// Font units to pixels at `ppem`, rounded to the nearest pixel (halves away from zero).
int Scale(long units, long ppem, long unitsPerEm) {
    // Doubling both sides lets half a unit be added in whole numbers: 1500 units at 16 ppem and
    // 2048 per em give (48000 + 2048) / 4096 = 12. Negative values are mirrored because integer
    // division truncates towards zero.
    long long n = static_cast<long long>(units) * ppem * 2;
    long long d = 2LL * unitsPerEm;
    return static_cast<int>(n >= 0 ? (n + unitsPerEm) / d : -((-n + unitsPerEm) / d));
}

// Without hinting or embedded bitmaps, glyphs come from the scaled outlines alone.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT;
// The slant given to italics: x += 0.2 y (about 11 degrees), as 16.16 fixed point.
constexpr FT_Fixed kItalicShear = 0x3333;

}  // namespace

std::shared_ptr<FontRasterizer> FontRasterizer::Open(const std::filesystem::path& file,
                                                     const RasterRequest& request, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = file.string() + ": " + why;
        return nullptr;
    };
    // The constructor is private, so make_shared cannot be used here.
    std::shared_ptr<FontRasterizer> r(new FontRasterizer());
    r->ft_ = std::make_unique<Library>();
    if (FT_Init_FreeType(&r->ft_->library)) return fail("FreeType does not start");
    if (FT_New_Face(r->ft_->library, file.c_str(), 0, &r->ft_->face)) return fail("not a font file");
    FT_Face face = r->ft_->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return fail("not a scalable face");
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    // FreeType marks a missing OS/2 table with version 0xFFFF. The post table is optional and is
    // tested where it is used.
    if (!os2 || !hhea || os2->version == 0xFFFF) return fail("no OS/2 or hhea table");

    const long upem = face->units_per_EM;
    // The cell is the face's Windows ascent plus descent, as the device measures it.
    const long cellUnits = std::max<long>(1, long(os2->usWinAscent) + long(os2->usWinDescent));
    // A positive height is a cell height and is converted to an em size: 20 pixels with 2048 units
    // per em and a 2400-unit cell give 17 ppem. A negative one is the em size already.
    long ppem = request.height < 0 ? -long(request.height) : Scale(request.height, upem, cellUnits);
    ppem = std::clamp<long>(ppem, 1, 1000);
    long avgUnits = os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
    // A requested width scales only the horizontal axis: width 10 with an average of 1000 units
    // out of 2048 gives 20 ppem across. With no width both axes share one scale.
    long xppem = request.width > 0 ? std::clamp<long>(Scale(request.width, upem, avgUnits), 1, 1000) : ppem;
    if (FT_Set_Pixel_Sizes(face, FT_UInt(xppem), FT_UInt(ppem))) return fail("cannot be scaled");
    if (request.italic) {
        // The transform stays set on the face, so each later FT_Load_Glyph slants its outline. The
        // metrics below come from the tables and are not slanted.
        FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
        FT_Set_Transform(face, &shear, nullptr);
    }
    r->monochrome_ = request.monochrome;

    FontMetrics& m = r->metrics_;
    m.emHeight = int(ppem);
    m.ascent = Scale(os2->usWinAscent, ppem, upem);
    m.descent = Scale(os2->usWinDescent, ppem, upem);
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - m.emHeight);
    // The hhea descender is normally negative, so subtracting it adds its depth. What remains is
    // the line spacing beyond the cell, and a negative remainder becomes 0 below.
    long lineGapUnits = (long(hhea->Ascender) - long(hhea->Descender) + long(hhea->Line_Gap)) - cellUnits;
    m.externalLeading = std::max(0, Scale(lineGapUnits, ppem, upem));
    m.aveCharWidth = std::max(1, Scale(avgUnits, xppem, upem));
    m.maxCharWidth = std::max(m.aveCharWidth, Scale(hhea->advance_Width_Max, xppem, upem));
    if (post && post->underlineThickness > 0) {
        m.underlineThickness = std::max(1, Scale(post->underlineThickness, ppem, upem));
        // The table gives the line's centre; the offset is its top row below the baseline.
        m.underlineOffset =
            std::max(1, Scale(-post->underlinePosition, ppem, upem) - m.underlineThickness / 2);
    } else {
        m.underlineOffset = std::max(1, m.descent / 2);
    }
    // Keeps the underline within the cell: with descent 4 and thickness 1 the offset is at most 3,
    // the cell's last row. If the descent is thinner than the line, the offset drops to 0.
    m.underlineOffset = std::min(m.underlineOffset, std::max(0, m.descent - m.underlineThickness));
    m.strikeoutThickness = std::max(1, Scale(os2->yStrikeoutSize, ppem, upem));
    m.strikeoutOffset =
        os2->yStrikeoutPosition > 0 ? Scale(os2->yStrikeoutPosition, ppem, upem) : m.ascent / 3;
    return r;
}

// Defined here because destroying the unique_ptr needs the complete Library type, which the header
// only declares.
FontRasterizer::~FontRasterizer() = default;

std::shared_ptr<const Glyph> FontRasterizer::GlyphOf(char32_t codePoint) {
    std::lock_guard lock(mutex_);
    if (auto it = cache_.find(codePoint); it != cache_.end()) return it->second;
    auto g = std::make_shared<Glyph>();
    FT_Face face = ft_->face;
    FT_UInt index = FT_Get_Char_Index(face, codePoint);
    // A glyph FreeType cannot load or render stays blank, with the missing glyph's advance.
    if (FT_Load_Glyph(face, index, kLoadFlags) != 0 && FT_Load_Glyph(face, 0, kLoadFlags) != 0) {
        g->advance = metrics_.aveCharWidth;
    } else {
        // Advances are in 1/64 pixel, so adding 32 before the shift rounds to nearest: 500 becomes
        // 532 >> 6 = 8.
        g->advance = int((face->glyph->advance.x + 32) >> 6);
        if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP)
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& b = face->glyph->bitmap;
        // If rendering failed, the slot is still an outline; the glyph then keeps its advance but
        // has empty coverage, which PaintLine skips.
        if (face->glyph->format == FT_GLYPH_FORMAT_BITMAP && b.pixel_mode == FT_PIXEL_MODE_GRAY) {
            g->left = face->glyph->bitmap_left;
            g->top = face->glyph->bitmap_top;
            g->width = int(b.width);
            g->height = int(b.rows);
            g->coverage.resize(size_t(g->width) * size_t(g->height));
            for (int y = 0; y < g->height; ++y) {
                // A negative pitch means the bottom row is stored first: with 10 rows and pitch
                // -8, the top row starts at byte 72.
                const unsigned char* row = b.buffer + (b.pitch >= 0 ? y : y - g->height + 1) * b.pitch;
                for (int x = 0; x < g->width; ++x) {
                    uint8_t a = row[x];
                    if (monochrome_) a = a >= 128 ? 255 : 0;
                    g->coverage[size_t(y) * size_t(g->width) + size_t(x)] = a;
                }
            }
        }
    }
    // Blank results are cached as well, so a failing code point is not tried again.
    auto& slot = cache_[codePoint];
    slot = std::move(g);
    return slot;
}

}  // namespace ce
