// One face at one size, turned into pixels by FreeType: the face's metrics in whole pixels
// and a cache of rendered glyphs. Outlines are scaled without hinting and rendered as 8-bit
// coverage at whole-pixel pen positions, so the same FreeType gives the same bytes on every
// run; advances are rounded to whole pixels, so a string's width is the sum of its advances.
// Safe to use from several threads (each call takes the rasteriser's own lock).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace ce {

struct FontMetrics {
    int emHeight = 0;  // character height (pixels per em, vertically)
    int ascent = 0;    // baseline to the cell's top
    int descent = 0;   // baseline to the cell's bottom
    int height = 0;    // ascent + descent: the cell
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int underlineOffset = 0;  // rows below the baseline where the underline starts
    int underlineThickness = 1;
    int strikeoutOffset = 0;  // rows above the baseline where the strike-out starts
    int strikeoutThickness = 1;
};

struct Glyph {
    int advance = 0;  // whole pixels
    int left = 0;     // from the pen to the coverage's first column
    int top = 0;      // from the baseline up to the coverage's first row
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;  // width × height, 0 (none) to 255 (full), top row first
};

struct RasterRequest {
    int height = 0;  // < 0: character height; > 0: cell height (never 0 here)
    int width = 0;   // average character width; 0 for the face's own proportions
    bool italic = false;
    bool monochrome = false;  // coverage is only ever 0 or 255
};

class FontRasterizer {
public:
    // Null, with the reason in `error`, when the file is not a usable scalable face.
    static std::shared_ptr<FontRasterizer> Open(const std::filesystem::path& file,
                                                const RasterRequest& request, std::string* error);
    ~FontRasterizer();
    FontRasterizer(const FontRasterizer&) = delete;
    FontRasterizer& operator=(const FontRasterizer&) = delete;

    const FontMetrics& Metrics() const { return metrics_; }
    // The glyph of a code point (the face's missing-glyph box when it has none).
    std::shared_ptr<const Glyph> GlyphOf(char32_t codePoint);
    int Advance(char32_t codePoint) { return GlyphOf(codePoint)->advance; }

private:
    struct Library;
    FontRasterizer() = default;

    std::unique_ptr<Library> ft_;
    FontMetrics metrics_;
    bool monochrome_ = false;
    std::mutex mutex_;
    std::unordered_map<char32_t, std::shared_ptr<const Glyph>> cache_;
};

}  // namespace ce
