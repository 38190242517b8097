// Artwork descriptions: a few sizes and a list of filled shapes, rendered into pixels and
// written as .ico or .bmp files. The same description always gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

// 0xAARRGGBB; alpha is 0 (uncovered) or 255 (painted).
using Pixel = uint32_t;

struct Shape {
    enum class Kind { Rect, RoundRect, Ellipse, Line };
    Kind kind = Kind::Rect;
    // In the description's 1000×1000 space: x grows to the right, y downwards.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double extra = 0;  // corner radius or line width
    Pixel colour = 0;
};

struct Description {
    std::vector<std::pair<int, int>> sizes;  // width, height of each image
    bool hasBackground = false;
    Pixel background = 0;
    std::vector<Shape> shapes;
    // How a .jpg is written: its quality, and RGB components instead of luma and chroma.
    int jpegQuality = 90;
    bool jpegRgb = false;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;  // top-down rows
    Pixel At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Parses the text of a description; on a fault returns false with "line N: what" in `error`.
bool Parse(const std::string& text, Description* out, std::string* error);
Image Render(const Description& description, int width, int height);
// An .ico with one 24-bit image (XOR colour bits and AND transparency mask) per size.
std::vector<uint8_t> EncodeIco(const std::vector<Image>& images);
// A 24-bit .bmp file of one image; uncovered pixels take the background (black without one).
std::vector<uint8_t> EncodeBmp(const Image& image);

}  // namespace artgen
