// PNG through libpng's simplified reader, composed over the backdrop where it is transparent.
#include <vector>

#include <png.h>

#include "platform/gdi/image_file.h"

namespace ce {

std::shared_ptr<Bitmap> DecodePng(std::span<const uint8_t> bytes, std::string* error) {
    png_image image{};
    // libpng refuses the structure unless the version is set and the rest is zero.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        if (error) *error = std::string("png: ") + image.message;
        return nullptr;
    }
    // From a successful begin until the finish, `image` holds libpng's read state, so leaving here
    // has to free it.
    if (image.width == 0 || image.height == 0 || image.width > kMaxImageSide || image.height > kMaxImageSide) {
        png_image_free(&image);
        if (error) *error = "png: bad size";
        return nullptr;
    }
    // Set after the begin call, which stores the file's own format here, and before
    // PNG_IMAGE_SIZE, which depends on it. A format without alpha is what makes libpng compose
    // over `backdrop`.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    png_color backdrop{0xFF, 0xFF, 0xFF};
    // A stride of 0 means tightly packed rows, top row first.
    if (!png_image_finish_read(&image, &backdrop, rgb.data(), 0, nullptr)) {
        if (error) *error = std::string("png: ") + image.message;
        png_image_free(&image);
        return nullptr;
    }
    int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    auto bitmap = std::make_shared<Bitmap>(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // In a picture 10 wide, pixel (2, 1) starts at byte (10 + 2) * 3 = 36.
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            bitmap->Set(x, y, (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
        }
    return bitmap;
}

}  // namespace ce
