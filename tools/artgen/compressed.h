// The compressed formats of the device image's pictures: baseline JPEG through libjpeg and
// GIF through giflib, both written so that the same image always gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/artgen/artwork.h"

namespace artgen {

// A baseline JFIF file at a fixed quality; uncovered pixels take the background (black).
std::vector<uint8_t> EncodeJpeg(const Image& image, Pixel background, int quality = 90);
// A GIF89a of one frame with a palette of the image's own colours in order of first
// appearance; uncovered pixels become the transparent index. False, with the reason, when
// the image has more than 255 colours.
bool EncodeGif(const Image& image, std::vector<uint8_t>* out, std::string* error);

}  // namespace artgen
