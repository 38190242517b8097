// Picture files as the shell's image loader reads them: JPEG, GIF (its first frame), PNG and
// BMP, each into a 24-bit bitmap. Anything cut short, corrupt or absurdly large gives null
// with the reason in `error`.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/gdi/bitmap.h"

namespace ce {

// The largest picture decoded, on either side; bigger ones are refused before any pixel.
inline constexpr int kMaxImageSide = 4096;
// Where a picture shows nothing (transparent GIF or PNG pixels): the window colour.
inline constexpr uint32_t kImageBackdrop = 0xFFFFFF;

std::shared_ptr<Bitmap> DecodeJpeg(std::span<const uint8_t> bytes, std::string* error);
std::shared_ptr<Bitmap> DecodeGif(std::span<const uint8_t> bytes, std::string* error);
std::shared_ptr<Bitmap> DecodePng(std::span<const uint8_t> bytes, std::string* error);
std::shared_ptr<Bitmap> DecodeBmpFile(std::span<const uint8_t> bytes, std::string* error);

// By the file name's extension (case ignored): .jpg/.jpeg, .gif, .png, .bmp; null for others.
std::shared_ptr<Bitmap> DecodeImageFile(std::u16string_view fileName, std::span<const uint8_t> bytes,
                                        std::string* error);

}  // namespace ce
