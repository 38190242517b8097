/*
 * Compresses a rendered Image in memory, as JPEG through libjpeg or as GIF through giflib.
 * EncodeJpeg feeds the library one converted row at a time and copies out the buffer it filled.
 * EncodeGif first turns the pixels into palette indices, then has giflib append its output to the
 * caller's vector through a callback. In both, a pixel with zero alpha counts as uncovered.
 */
#include "tools/artgen/compressed.h"

#include <gif_lib.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace artgen {

namespace {

constexpr Pixel kOpaque = 0xFF000000u;

// giflib hands the encoded bytes to this callback instead of a file.
int AppendGifBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    // EncodeGif gives its output vector to EGifOpen as the user data, and it comes back here.
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    // giflib takes a count other than `length` as a failed write.
    return length;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const Image& image, Pixel background, int quality, bool rgb) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler must be in place before the compressor is created, since creation can
    // already report errors. The standard handler ends the process on a fatal one.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates its own and enlarges it as needed; freeing it is left
    // to this function.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Picks defaults from the input colour space, so that must be set before. It also resets the
    // coding settings, so colour space, quality and DCT method must come after.
    jpeg_set_defaults(&info);
    if (rgb) jpeg_set_colorspace(&info, JCS_RGB);
    jpeg_set_quality(&info, quality, TRUE);
    // The plain DCT keeps the output the same with every build of the library.
    info.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < image.width; ++x) {
            Pixel p = image.At(x, static_cast<int>(info.next_scanline));
            if ((p & kOpaque) == 0) p = background;
            row[x * 3] = static_cast<uint8_t>(p >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The size is final once compression has finished. Destroying the compressor does not free
    // this buffer, so it can still be copied here.
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

bool EncodeGif(const Image& image, std::vector<uint8_t>* out, std::string* error) {
    // The palette: index 0 is transparent, then each colour as it first appears.
    std::map<Pixel, int> index;
    // Slot 0 is kept for transparency even when no pixel needs it, so real colours start at 1.
    // Pixels red, blue, red become 1, 2, 1.
    std::vector<Pixel> colours = {0};
    std::vector<GifByteType> indices(image.pixels.size());
    bool transparent = false;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        Pixel p = image.pixels[i];
        if ((p & kOpaque) == 0) {
            transparent = true;
            indices[i] = 0;
            continue;
        }
        auto [it, added] = index.emplace(p, static_cast<int>(colours.size()));
        if (added) colours.push_back(p);
        // Checked before the cast below, so an index always fits in a byte.
        if (colours.size() > 256) {
            *error = "a GIF holds at most 255 colours";
            return false;
        }
        indices[i] = static_cast<GifByteType>(it->second);
    }
    // A GIF colour table has a power of two entries. Four colours and slot 0 make five, so bits =
    // 3 and the table has eight, the spare ones black.
    int bits = 1;
    while ((1 << bits) < static_cast<int>(colours.size())) ++bits;
    std::vector<GifColorType> table(1u << bits);
    for (size_t i = 0; i < colours.size(); ++i)
        table[i] = {static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                    static_cast<GifByteType>(colours[i])};
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(table.size()), table.data());

    // The callback appends, so old contents must go first.
    out->clear();
    int code = 0;
    GifFileType* gif = EGifOpen(out, AppendGifBytes, &code);
    if (!gif) {
        GifFreeMapObject(map);
        *error = GifErrorString(code);
        return false;
    }
    // Selects GIF89a, which the transparency extension needs. It must precede the screen
    // descriptor, since the version is written with it.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, image.width, image.height, bits, 0, map) == GIF_OK;
    // The control block applies to the image that follows it, so it goes before the image
    // descriptor.
    if (ok && transparent) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = 0;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < image.height; ++y)
        ok = EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * image.width, image.width) == GIF_OK;
    // Read before the close, which frees `gif`.
    if (!ok) *error = GifErrorString(gif->Error);
    EGifCloseFile(gif, &code);
    GifFreeMapObject(map);
    return ok;
}

}  // namespace artgen
