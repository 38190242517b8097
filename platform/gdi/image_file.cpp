/*
 * Turns the bytes of a picture file into a bitmap by choosing a decoder from the file name's
 * extension alone; the content is not sniffed, so a PNG named .jpg goes to the JPEG decoder and
 * fails there.
 */
#include "platform/gdi/image_file.h"

#include <algorithm>

namespace ce {

std::shared_ptr<Bitmap> DecodeBmpFile(std::span<const uint8_t> bytes, std::string* error) {
    // The file header (14 bytes, "BM") is followed by what a bitmap resource holds.
    if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') {
        if (error) *error = "bmp: no file header";
        return nullptr;
    }
    // The size check above keeps this subtraction from wrapping; exactly 14 bytes pass an empty
    // remainder on.
    return DecodeBitmapResource(bytes.data() + 14, bytes.size() - 14, error);
}

std::shared_ptr<Bitmap> DecodeImageFile(std::u16string_view fileName, std::span<const uint8_t> bytes,
                                        std::string* error) {
    size_t dot = fileName.rfind(u'.');
    // From the last dot on, so "a.b.PNG" gives ".png" below; without a dot it stays empty and
    // matches no type.
    std::u16string ext(dot == std::u16string_view::npos ? u"" : fileName.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
    if (ext == u".jpg" || ext == u".jpeg") return DecodeJpeg(bytes, error);
    if (ext == u".gif") return DecodeGif(bytes, error);
    if (ext == u".png") return DecodePng(bytes, error);
    if (ext == u".bmp") return DecodeBmpFile(bytes, error);
    if (error) *error = "not a picture type the loader knows";
    return nullptr;
}

}  // namespace ce
