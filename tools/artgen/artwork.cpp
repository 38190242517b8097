/*
 * Turns description text into pixels and pixels into icon or bitmap bytes. Parse fills a
 * Description, Render samples its shapes into an Image for one size, and EncodeIco or EncodeBmp
 * packs images into a byte vector. The two encoders share the header and row writers, so their
 * colour data has the same bottom-up, padded layout. No state outlives a call, and an alpha of
 * zero carries "uncovered" from Render through to the encoders.
 */
#include "tools/artgen/artwork.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace artgen {

namespace {

// Side of the square space that shapes are placed in. Render scales each axis to it separately, so
// a picture that is not square stretches the shapes.
constexpr double kSpace = 1000.0;
// The alpha bits of a painted pixel. They keep painted black, 0xFF000000, apart from an uncovered
// pixel, which is 0.
constexpr Pixel kOpaque = 0xFF000000u;

// Accepts exactly '#' and six hex digits in either case, and leaves `out` alone on failure.
// "#1080ff" gives 0xFF1080FF.
bool ParseColour(const std::string& word, Pixel* out) {
    if (word.size() != 7 || word[0] != '#') return false;
    Pixel value = 0;
    for (size_t i = 1; i < 7; ++i) {
        char c = word[i];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) return false;
        // Each digit pushes the earlier ones up four bits, so the first pair ends as red in bits
        // 16 to 23.
        value = value << 4 | static_cast<Pixel>(digit);
    }
    *out = kOpaque | value;
    return true;
}

// Reads a decimal number with an optional minus sign; a plus sign is refused. The limit of six
// characters keeps the value at 999999 or less, so the sum cannot overflow before the range is
// checked.
bool ParseInt(const std::string& word, int low, int high, int* out) {
    if (word.empty() || word.size() > 6) return false;
    size_t i = word[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and would otherwise read as 0.
    if (i == word.size()) return false;
    int value = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        value = value * 10 + (word[i] - '0');
    }
    if (word[0] == '-') value = -value;
    if (value < low || value > high) return false;
    *out = value;
    return true;
}

// Tells whether a point of the description space is covered. Boxes leave out their right and
// bottom edges, so two that share an edge never both claim a point; ellipses and lines include
// their outline.
bool Inside(const Shape& s, double x, double y) {
    switch (s.kind) {
        case Shape::Kind::Rect:
            return x >= s.x0 && x < s.x1 && y >= s.y0 && y < s.y1;
        case Shape::Kind::RoundRect: {
            if (!(x >= s.x0 && x < s.x1 && y >= s.y0 && y < s.y1)) return false;
            double r = s.extra;
            // Only the four corner squares are cut; there the point must lie within the arc.
            double cx = x < s.x0 + r ? s.x0 + r : x > s.x1 - r ? s.x1 - r : x;
            // Clamping moves the point to the nearest corner centre, or leaves a coordinate alone
            // between the corners. For a box 0..100 with radius 20, point (5, 5) gets centre (20,
            // 20) and 225 + 225 > 400, so it is outside; (10, 50) gets (20, 50) and 100 <= 400, so
            // it is inside.
            double cy = y < s.y0 + r ? s.y0 + r : y > s.y1 - r ? s.y1 - r : y;
            double dx = x - cx, dy = y - cy;
            return dx * dx + dy * dy <= r * r;
        }
        case Shape::Kind::Ellipse: {
            // The offsets are divided by the radii, which turns the ellipse into a unit circle.
            // Parse refuses boxes without width or height, so neither radius is zero for a parsed
            // shape.
            double rx = (s.x1 - s.x0) / 2, ry = (s.y1 - s.y0) / 2;
            double dx = (x - (s.x0 + rx)) / rx, dy = (y - (s.y0 + ry)) / ry;
            return dx * dx + dy * dy <= 1.0;
        }
        case Shape::Kind::Line: {
            double vx = s.x1 - s.x0, vy = s.y1 - s.y0;
            double length2 = vx * vx + vy * vy;
            // Position of the nearest point along the line, 0 at the first end and 1 at the
            // second. When both ends coincide, 0 avoids a division by zero and the shape becomes a
            // disc.
            double t = length2 > 0 ? ((x - s.x0) * vx + (y - s.y0) * vy) / length2 : 0;
            // Clamping measures from the end point beyond either end, which makes the ends round.
            // On a line from (0, 0) to (100, 0) of width 10, point (103, 0) has t = 1.03, cut to
            // 1, and 9 <= 25 covers it.
            t = std::clamp(t, 0.0, 1.0);
            double dx = x - (s.x0 + t * vx), dy = y - (s.y0 + t * vy);
            double half = s.extra / 2;
            return dx * dx + dy * dy <= half * half;
        }
    }
    return false;
}

// Low byte first, as both file formats need; bits above the sixteenth are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Bytes of one row, rounded up to a whole 32-bit unit. Five pixels of 24 bits are 120 bits, so
// (120 + 31) / 32 * 4 = 16 bytes; 33 mask bits take 8.
size_t RowBytes(int width, int bits) {
    return (static_cast<size_t>(width) * bits + 31) / 32 * 4;
}

// BITMAPINFOHEADER; an icon image states twice its height (colour bits, then the mask).
void PutInfoHeader(std::vector<uint8_t>& out, int width, int height, uint32_t imageBytes) {
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    // A positive height declares bottom-up rows, which is the order PutColourRows writes.
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);   // planes
    Put16(out, 24);  // bits per pixel
    Put32(out, 0);   // BI_RGB
    Put32(out, imageBytes);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
}

// 24-bit rows, bottom-up, each padded to four bytes; `fill` stands in for uncovered pixels.
void PutColourRows(std::vector<uint8_t>& out, const Image& image, Pixel fill) {
    // Five pixels fill 15 of the 16 bytes in a row, which leaves one byte of padding.
    size_t pad = RowBytes(image.width, 24) - static_cast<size_t>(image.width) * 3;
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            Pixel p = image.At(x, y);
            if ((p & kOpaque) == 0) p = fill;
            // The low byte goes first, so the file order is blue, green, red.
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(p >> 8));
            out.push_back(static_cast<uint8_t>(p >> 16));
        }
        out.insert(out.end(), pad, 0);
    }
}

}  // namespace

// Handles one statement a line and stops at the first fault. Sizes and shapes add up in the order
// given, while a later background or jpeg line replaces the earlier one. Everything is gathered in
// `d`, so `out` is untouched on failure.
bool Parse(const std::string& text, Description* out, std::string* error) {
    Description d;
    std::istringstream lines(text);
    std::string line;
    // Captured by reference in `fail`, so a message names the line being read. Blank and comment
    // lines count too.
    int number = 0;
    auto fail = [&](const std::string& what) {
        *error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // Words up to a '#' that does not start a colour; the rest of the line is a comment.
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) {
            Pixel ignored = 0;
            // "# note" and "#fff" both start a comment here, but a '#' with six hex digits is kept
            // as a word wherever it stands.
            if (w[0] == '#' && !ParseColour(w, &ignored)) break;
            words.push_back(w);
        }
        if (words.empty()) continue;
        const std::string& verb = words[0];
        if (verb == "size") {
            int w = 0, h = 0;
            if (words.size() != 3 || !ParseInt(words[1], 1, 4096, &w) || !ParseInt(words[2], 1, 4096, &h))
                return fail("expected: size <width 1..4096> <height 1..4096>");
            d.sizes.emplace_back(w, h);
        } else if (verb == "background") {
            if (words.size() != 2 || !ParseColour(words[1], &d.background))
                return fail("expected: background #RRGGBB");
            d.hasBackground = true;
        } else if (verb == "jpeg") {
            bool ok = words.size() == 3 && (words[1] == "rgb" || words[1] == "ycc") &&
                      ParseInt(words[2], 1, 100, &d.jpegQuality);
            if (!ok) return fail("expected: jpeg rgb|ycc <quality 1..100>");
            d.jpegRgb = words[1] == "rgb";
        } else if (verb == "rect" || verb == "ellipse" || verb == "roundrect" || verb == "line") {
            bool withExtra = verb == "roundrect" || verb == "line";
            // The verb, four coordinates and the colour make six words; a radius or width makes
            // seven.
            size_t expected = withExtra ? 7 : 6;
            Shape s;
            s.kind = verb == "rect"        ? Shape::Kind::Rect
                     : verb == "ellipse"   ? Shape::Kind::Ellipse
                     : verb == "roundrect" ? Shape::Kind::RoundRect
                                           : Shape::Kind::Line;
            int v[5] = {};
            bool ok = words.size() == expected;
            // Reads the four or five numbers between verb and colour. `ok` is tested first, so a
            // line with too few words is never indexed past its end. For rect and ellipse v[4]
            // stays 0.
            for (size_t i = 0; ok && i < expected - 2; ++i) ok = ParseInt(words[1 + i], -1000, 2000, &v[i]);
            if (ok) ok = ParseColour(words.back(), &s.colour);
            if (!ok)
                return fail("expected: " + verb + " x0 y0 x1 y1" + (verb == "roundrect" ? " radius" : "") +
                            (verb == "line" ? " width" : "") + " #RRGGBB");
            s.x0 = v[0], s.y0 = v[1], s.x1 = v[2], s.y1 = v[3], s.extra = v[4];
            // A line may run in any direction or shrink to a point. The other kinds need a real
            // box, since Inside divides by an ellipse's radii.
            if (s.kind != Shape::Kind::Line && (s.x1 <= s.x0 || s.y1 <= s.y0))
                return fail("the box of a " + verb + " must have x0 < x1 and y0 < y1");
            if (withExtra && s.extra < 0) return fail("a radius or width cannot be negative");
            d.shapes.push_back(s);
        } else {
            return fail("unknown word '" + verb + "'");
        }
    }
    // The loop has ended, so this message carries the number of the last line read.
    if (d.sizes.empty()) return fail("no size given");
    *out = std::move(d);
    return true;
}

Image Render(const Description& description, int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height,
                        description.hasBackground ? description.background : 0);
    // Each pixel takes the colour of the topmost shape that covers its centre: crisp edges,
    // and nothing that depends on the order of floating-point sums.
    for (int y = 0; y < height; ++y) {
        // The middle of the pixel row in description units: for a height of 32, row 0 samples at
        // 0.5 * 1000 / 32 = 15.625.
        double sy = (y + 0.5) * kSpace / height;
        for (int x = 0; x < width; ++x) {
            double sx = (x + 0.5) * kSpace / width;
            // Shapes are tried from the last to the first, since a later one lies on top; the
            // first hit settles the pixel.
            for (auto it = description.shapes.rbegin(); it != description.shapes.rend(); ++it) {
                if (Inside(*it, sx, sy)) {
                    image.pixels[static_cast<size_t>(y) * width + x] = it->colour;
                    break;
                }
            }
        }
    }
    return image;
}

// The image bodies are built first, because the directory in front of them states each one's size
// and offset.
std::vector<uint8_t> EncodeIco(const std::vector<Image>& images) {
    std::vector<std::vector<uint8_t>> bodies;
    for (const Image& image : images) {
        std::vector<uint8_t> body;
        size_t colourBytes = RowBytes(image.width, 24) * image.height;
        size_t maskBytes = RowBytes(image.width, 1) * image.height;
        PutInfoHeader(body, image.width, image.height * 2, static_cast<uint32_t>(colourBytes + maskBytes));
        // Transparent pixels are black in the colour bits, so AND-then-XOR leaves the screen.
        PutColourRows(body, image, 0);
        size_t maskRow = RowBytes(image.width, 1);
        for (int y = image.height - 1; y >= 0; --y) {
            // One bit a pixel, set where the screen shows through, with the leftmost pixel in the
            // highest bit: x = 10 sets 0x20 in byte 1.
            std::vector<uint8_t> row(maskRow, 0);
            for (int x = 0; x < image.width; ++x)
                if ((image.At(x, y) & kOpaque) == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            body.insert(body.end(), row.begin(), row.end());
        }
        bodies.push_back(std::move(body));
    }
    std::vector<uint8_t> out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // an icon, not a cursor
    Put16(out, static_cast<uint32_t>(images.size()));
    // The bodies follow a 6-byte header and 16 bytes an entry. With two 16 x 16 images the first
    // starts at 38; it takes 40 + 768 + 64 = 872 bytes, so the second starts at 910. Entries and
    // bodies must keep the same order.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<uint8_t>(images[i].width & 0xFF));  // 256 is written as 0
        out.push_back(static_cast<uint8_t>(images[i].height & 0xFF));
        out.push_back(0);  // no palette
        out.push_back(0);
        Put16(out, 1);   // planes
        Put16(out, 24);  // bits per pixel
        Put32(out, static_cast<uint32_t>(bodies[i].size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(bodies[i].size());
    }
    for (auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> EncodeBmp(const Image& image) {
    std::vector<uint8_t> bits;
    PutColourRows(bits, image, 0);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // Total file size: a 14-byte file header, the 40-byte info header and the rows.
    Put32(out, static_cast<uint32_t>(14 + 40 + bits.size()));
    Put32(out, 0);
    // Where the pixel rows start, right after both headers.
    Put32(out, 14 + 40);
    PutInfoHeader(out, image.width, image.height, static_cast<uint32_t>(bits.size()));
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

}  // namespace artgen
