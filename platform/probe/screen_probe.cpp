/*
 * Reads the screen as a user would see it, cursor included, and hands it out as colours or as a
 * PNG. Pixel reads go through Grab, which cuts the rectangle to the display and copies the
 * framebuffer under the graphics mutex; callers then convert or encode that copy with no lock
 * held. Grab yields 0x00RRGGBB, whereas a COLORREF has red in the low byte, so the colour
 * functions convert and the PNG encoder does not.
 */
#include "platform/probe/screen_probe.h"

#include <png.h>

#include <fstream>

#include "ce/gdi.h"
#include "platform/gdi/color.h"
#include "platform/gdi/region.h"
#include "platform/gdi/screen_cursor.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"

namespace ce::probe {

namespace {

// Asks the window system for the display size when there is one, otherwise uses the size the
// device was configured with. The window system's lock is released on return, so Grab does not
// hold it while waiting for the graphics mutex.
SIZE DisplaySize() {
    if (WindowSystem* ws = GwesOrNull()) {
        auto lock = ws->Lock();
        return SIZE{ws->display.Width(), ws->display.Height()};
    }
    const auto& c = Device::Current().Config();
    return SIZE{c.screenWidth, c.screenHeight};
}

// The pixels (0x00RRGGBB) of `area` cut to the screen; `area` is cut too.
std::vector<uint32_t> Grab(RECT& area) {
    SIZE size = DisplaySize();
    // Writing the cut back tells the caller the shape of the result: on a 240x320 screen {230,
    // 310, 250, 330} becomes {230, 310, 240, 320}, which is 10 by 10 or 100 pixels.
    area = Intersection(area, RECT{0, 0, size.cx, size.cy});
    std::vector<uint32_t> out;
    if (IsEmptyRect(area)) return out;
    Graphics& g = Device::Current().Graphics();
    std::lock_guard lock(g.Mutex());
    const Bitmap& fb = g.Framebuffer(size.cx, size.cy);
    out.reserve(static_cast<size_t>(area.right - area.left) * (area.bottom - area.top));
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) out.push_back(fb.At(x, y));
    // Drawn into the copy only; the framebuffer itself stays without the cursor.
    g.Cursor().Compose(area, size.cx, size.cy, out);  // the panel shows the cursor on top
    return out;
}

// libpng's write callback: it may be called many times for one image, each call adding to the
// vector registered with png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

SIZE ScreenSize() {
    return DisplaySize();
}

COLORREF ScreenPixel(int x, int y) {
    RECT area{x, y, x + 1, y + 1};
    auto pixels = Grab(area);
    // A point off the screen leaves nothing after the cut, hence the empty check before the first
    // pixel is read.
    return pixels.empty() ? CLR_INVALID : ToColorRef(pixels[0]);
}

std::vector<COLORREF> ScreenPixels(const RECT& area) {
    RECT cut = area;
    auto pixels = Grab(cut);
    for (auto& p : pixels) p = ToColorRef(p);
    return pixels;
}

std::vector<uint8_t> EncodeScreenPng(const RECT* area, std::string* error) {
    SIZE size = DisplaySize();
    RECT cut = area ? *area : RECT{0, 0, size.cx, size.cy};
    std::vector<uint32_t> pixels = Grab(cut);
    std::vector<uint8_t> out;
    if (pixels.empty()) {
        if (error) *error = "the area holds no pixel of the screen";
        return out;
    }
    // Sizes come from the cut rectangle, not the requested one, so they match the number of pixels
    // grabbed.
    int width = cut.right - cut.left, height = cut.bottom - cut.top;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        if (error) *error = "libpng could not start";
        return {};
    }
    // Created before setjmp: a libpng error jumps back there without running destructors, and a
    // vector made after it would not be freed.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    // libpng reports an error by jumping here, where setjmp then returns nonzero. An empty vector
    // is returned because out may already hold part of an image.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (error) *error = "libpng failed to encode";
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);  // the fastest deflate: captures are written often and read rarely
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            // The pixel 0x00FF8000 becomes the bytes FF, 80, 00, the red, green, blue order PNG
            // expects.
            row[x * 3] = static_cast<uint8_t>(p >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool CaptureScreenPng(const std::filesystem::path& file, const RECT* area, std::string* error) {
    // Encoding comes first, so a failure there leaves an existing file untouched.
    std::vector<uint8_t> bytes = EncodeScreenPng(area, error);
    if (bytes.empty()) return false;
    std::ofstream outFile(file, std::ios::binary | std::ios::trunc);
    outFile.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a file that could not be opened too, since writing to a failed stream does nothing
    // and leaves it failed.
    if (!outFile) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

FramebufferCounters ScreenCounters() {
    return Device::Current().Graphics().Counters();
}

void ResetScreenCounters() {
    Device::Current().Graphics().ResetCounters();
}

}  // namespace ce::probe
