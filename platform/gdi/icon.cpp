/*
 * Turns icon resources into top-down 0xAARRGGBB images and draws simple built-in icons. For a
 * resource, ParseIconGroup reads the directory, PickIcon chooses an entry by width, and the image
 * stored under that entry's id is what DecodeIconImage expects. Both parsers check lengths before
 * reading the data those lengths cover, and DeviceIconSize gives a size suited to the screen.
 */
#include "platform/gdi/icon.h"

#include <algorithm>
#include <cstdlib>

#include "platform/kernel/device.h"

namespace ce {

namespace {

// Assembling the value byte by byte works at any alignment and on any host byte order.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
// DIB rows are padded to whole 4-byte units: 17 pixels at 24 bits need 51 bytes and take 52, while
// their 1-bit mask row takes 4.
size_t RowBytes(size_t width, size_t bits) {
    return (width * bits + 31) / 32 * 4;
}

constexpr uint32_t kOpaque = 0xFF000000u;

}  // namespace

std::shared_ptr<Icon> DecodeIconImage(const uint8_t* data, size_t size, std::string* error) {
    // Unlike FontRasterizer::Open, this writes the reason unconditionally, so error must not be
    // null.
    auto fail = [&](const char* what) {
        *error = what;
        return nullptr;
    };
    if (!data || size < 40) return fail("too short for a BITMAPINFOHEADER");
    uint32_t headerSize = Le32(data);
    auto width = static_cast<int32_t>(Le32(data + 4));
    auto doubledHeight = static_cast<int32_t>(Le32(data + 8));
    uint16_t planes = Le16(data + 12), bits = Le16(data + 14);
    uint32_t compression = Le32(data + 16);
    if (headerSize < 40 || headerSize > size) return fail("bad BITMAPINFOHEADER size");
    // The stated height covers colour and mask rows together, so it must be even. These limits
    // also keep the size products below small.
    if (width <= 0 || width > 256 || doubledHeight <= 0 || doubledHeight > 512 || doubledHeight % 2 != 0)
        return fail("impossible icon dimensions");
    if (planes != 1 || compression != 0) return fail("only uncompressed images are drawn");
    if (bits != 24 && bits != 32) return fail("only 24- and 32-bit icon images are drawn");
    int height = doubledHeight / 2;
    size_t colourRow = RowBytes(width, bits), maskRow = RowBytes(width, 1);
    // For a 32 x 32 image at 24 bits with a 40-byte header this is 40 + 96 * 32 + 4 * 32 = 3240
    // bytes.
    size_t need = headerSize + colourRow * height + maskRow * height;
    if (size < need) return fail("the image bits are cut off");
    const uint8_t* colour = data + headerSize;
    const uint8_t* mask = colour + colourRow * height;
    // One non-zero alpha byte makes the whole image use its alpha. If all are zero the channel is
    // taken as unused and the mask decides; otherwise the icon would vanish entirely.
    bool alpha = false;
    if (bits == 32)
        for (int y = 0; y < height && !alpha; ++y)
            for (int x = 0; x < width && !alpha; ++x) alpha = colour[y * colourRow + x * 4 + 3] != 0;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        size_t row = static_cast<size_t>(height - 1 - y);  // stored bottom-up
        for (int x = 0; x < width; ++x) {
            const uint8_t* c = colour + row * colourRow + static_cast<size_t>(x) * (bits / 8);
            uint32_t rgb = static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[0];
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5. The
            // mask is bottom-up like the colours, so both share the same row.
            bool transparent = (mask[row * maskRow + x / 8] >> (7 - x % 8)) & 1;
            // With alpha in use the mask is ignored. Colours are stored as they are, not
            // multiplied by alpha.
            uint32_t a = alpha ? static_cast<uint32_t>(c[3]) << 24 : transparent ? 0 : kOpaque;
            // A masked pixel with colour would invert the screen; the device shows it as clear.
            pixels[static_cast<size_t>(y) * width + x] = a == 0 ? 0 : (a | rgb);
        }
    }
    return std::make_shared<Icon>(width, height, std::move(pixels));
}

bool ParseIconGroup(const uint8_t* data, size_t size, std::vector<IconGroupEntry>* entries) {
    entries->clear();
    // GRPICONDIR: reserved, type (1 = icon), count; then 14-byte GRPICONDIRENTRYs.
    if (!data || size < 6 || Le16(data) != 0 || Le16(data + 2) != 1) return false;
    size_t count = Le16(data + 4);
    // Checking the full table here keeps each entry read below in bounds; two entries need 34
    // bytes.
    if (count == 0 || size < 6 + 14 * count) return false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data + 6 + 14 * i;
        IconGroupEntry entry;
        entry.width = e[0] ? e[0] : 256;
        entry.height = e[1] ? e[1] : 256;
        entry.bitCount = Le16(e + 6);
        entry.bytes = Le32(e + 8);
        entry.id = Le16(e + 12);
        entries->push_back(entry);
    }
    return true;
}

// The result points into entries, so it lasts only while that vector is unchanged; an empty list
// gives null. For want 32, widths 16 and 48 are equally near and 48 wins.
const IconGroupEntry* PickIcon(const std::vector<IconGroupEntry>& entries, int want) {
    const IconGroupEntry* best = nullptr;
    for (const auto& e : entries) {
        if (!best) {
            best = &e;
            continue;
        }
        int d = std::abs(e.width - want), bestD = std::abs(best->width - want);
        // A full tie in distance, width and depth keeps the earlier entry.
        if (d < bestD || (d == bestD && e.width > best->width) ||
            (d == bestD && e.width == best->width && e.bitCount > best->bitCount))
            best = &e;
    }
    return best;
}

int DeviceIconSize() {
    const DeviceConfig& c = Device::Current().Config();
    return std::min(c.screenWidth, c.screenHeight) >= 480 ? 64 : 32;
}

std::shared_ptr<Icon> MakeSystemIcon(uint16_t id, int size) {
    // A small window: grey frame, blue title bar, white client area; the others differ only
    // in their title colour, enough to tell them apart on a screen capture.
    uint32_t title;
    switch (id) {
        case 32512:
            title = 0xFF1F4E9Eu;
            break;  // IDI_APPLICATION
        case 32513:
            title = 0xFFC62828u;
            break;  // IDI_HAND
        case 32514:
            title = 0xFF2E7D32u;
            break;  // IDI_QUESTION
        case 32515:
            title = 0xFFF9A825u;
            break;  // IDI_EXCLAMATION
        case 32516:
            title = 0xFF0277BDu;
            break;  // IDI_ASTERISK
        default:
            return nullptr;
    }
    // Starting from 0 leaves the rows above and below the window transparent.
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, 0);
    // At size 32 the margin is 2 and the bar 6: the frame's edges are rows 2 and 29, the title
    // fills rows 3 to 7 and white fills 8 to 28.
    int margin = size / 16, bar = std::max(2, size / 5);
    for (int y = margin; y < size - margin; ++y) {
        for (int x = 0; x < size; ++x) {
            uint32_t p;
            if (x == 0 || x == size - 1 || y == margin || y == size - margin - 1)
                p = 0xFF606060u;
            else if (y < margin + bar)
                p = title;
            else
                p = 0xFFFFFFFFu;
            pixels[static_cast<size_t>(y) * size + x] = p;
        }
    }
    return std::make_shared<Icon>(size, size, std::move(pixels));
}

}  // namespace ce
