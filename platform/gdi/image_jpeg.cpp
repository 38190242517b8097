// JPEG through libjpeg-turbo. Its errors leave by longjmp, so everything that lives across
// the decode is made before the jump point and holds no state the jump could skip.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "platform/gdi/image_file.h"

namespace ce {

namespace {

// Kept on the heap because plain locals changed between setjmp and longjmp have indeterminate
// values afterwards; `created` and `message` must still be readable once the jump lands.
struct JpegReader {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf failed{};
    char message[JMSG_LENGTH_MAX] = {};
    bool created = false;
};

// libjpeg requires that error_exit does not return. The message is formatted first, while the
// error's details are still in `common`.
[[noreturn]] void OnError(j_common_ptr common) {
    auto* reader = reinterpret_cast<JpegReader*>(common->client_data);
    common->err->format_message(common, reader->message);
    std::longjmp(reader->failed, 1);
}

// A warning (a premature end of data, a corrupt segment) makes the picture a failure too.
void OnMessage(j_common_ptr common, int level) {
    // Warnings arrive as level -1; levels from 0 up are trace messages and are dropped.
    if (level < 0) OnError(common);
}

}  // namespace

std::shared_ptr<Bitmap> DecodeJpeg(std::span<const uint8_t> bytes, std::string* error) {
    auto reader = std::make_unique<JpegReader>();
    auto bitmap = std::shared_ptr<Bitmap>();
    std::vector<uint8_t> row;
    JpegReader* r = reader.get();
    // Returns 0 when first passed and 1 after OnError jumps back. An error inside
    // jpeg_create_decompress arrives with `created` still false, so the unfinished object is not
    // destroyed.
    if (setjmp(r->failed)) {
        if (r->created) jpeg_destroy_decompress(&r->info);
        if (error) *error = std::string("jpeg: ") + r->message;
        return nullptr;
    }
    // The standard handlers go in first, since this call fills the whole table and would overwrite
    // the two replacements. All of it precedes jpeg_create_decompress, which can already report an
    // error.
    r->info.err = jpeg_std_error(&r->errors);
    r->errors.error_exit = OnError;
    r->errors.emit_message = OnMessage;
    r->info.client_data = r;
    jpeg_create_decompress(&r->info);
    r->created = true;
    if (bytes.empty()) {
        jpeg_destroy_decompress(&r->info);
        if (error) *error = "jpeg: empty file";
        return nullptr;
    }
    jpeg_mem_src(&r->info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&r->info, TRUE);
    if (r->info.image_width > kMaxImageSide || r->info.image_height > kMaxImageSide) {
        jpeg_destroy_decompress(&r->info);
        if (error) *error = "jpeg: picture too large";
        return nullptr;
    }
    // Must follow jpeg_read_header, which sets the default, and precede the start. Greyscale files
    // are expanded to three channels; a conversion libjpeg lacks, such as CMYK to RGB, ends in
    // OnError.
    r->info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&r->info);
    int width = static_cast<int>(r->info.output_width), height = static_cast<int>(r->info.output_height);
    bitmap = std::make_shared<Bitmap>(width, height, 24);
    row.resize(static_cast<size_t>(width) * 3);
    while (r->info.output_scanline < r->info.output_height) {
        // Taken before the read, which advances output_scanline.
        int y = static_cast<int>(r->info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&r->info, rows, 1) != 1) break;
        for (int x = 0; x < width; ++x)
            bitmap->Set(x, y, (uint32_t(row[x * 3]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3 + 2]);
    }
    jpeg_finish_decompress(&r->info);
    jpeg_destroy_decompress(&r->info);
    return bitmap;
}

}  // namespace ce
