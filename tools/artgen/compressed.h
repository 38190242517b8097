// The compressed formats of the device image's pictures: baseline JPEG through libjpeg and
// GIF through giflib, both written so that the same image always gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/artgen/artwork.h"

namespace artgen {

// A baseline JPEG at a fixed quality; uncovered pixels take the background (black). With
// `rgb` the three colours are coded as they are, unsubsampled: at quality 100 a block of one
// colour then decodes to exactly that colour, so a transparent colour survives the coding.
std::vector<uint8_t> EncodeJpeg(const Image& image, Pixel background, int quality = 90, bool rgb = false);
// A GIF89a of one frame with a palette of the image's own colours in order of first
// appearance; uncovered pixels become the transparent index. False, with the reason, when
// the image has more than 255 colours.
bool EncodeGif(const Image& image, std::vector<uint8_t>* out, std::string* error);

}  // namespace artgen
