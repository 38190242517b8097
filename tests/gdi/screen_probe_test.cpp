// The probe's view of the screen: PNG captures that read back as the pixels shown.
#include <png.h>

#include <cstdio>
#include <fstream>

#include "tests/gdi/gdi_fixture.h"

namespace {

using gdi_test::GdiTest;

struct Decoded {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
};

Decoded ReadPng(const std::filesystem::path& file) {
    Decoded d;
    FILE* f = std::fopen(file.string().c_str(), "rb");
    if (!f) return d;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return Decoded{};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    d.width = static_cast<int>(png_get_image_width(png, info));
    d.height = static_cast<int>(png_get_image_height(png, info));
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8)
        longjmp(png_jmpbuf(png), 1);
    std::vector<uint8_t> row(static_cast<size_t>(d.width) * 3);
    for (int y = 0; y < d.height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < d.width; ++x) d.pixels.push_back(RGB(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return d;
}

class ScreenProbeTest : public GdiTest {};

TEST_F(ScreenProbeTest, ACaptureReadsBackAsTheScreen) {
    HDC screen = GetDC(nullptr);
    for (int i = 0; i < 40; ++i) SetPixel(screen, i * 5 % 240, i * 7 % 320, RGB(i * 6, 255 - i * 6, i));
    ReleaseDC(nullptr, screen);
    ce::probe::ResetScreenCounters();
    auto file = device().ScratchFolder() / "screen.png";
    std::string error;
    ASSERT_TRUE(ce::probe::CaptureScreenPng(file, nullptr, &error)) << error;
    Decoded d = ReadPng(file);
    ASSERT_EQ(d.width, 240);
    ASSERT_EQ(d.height, 320);
    EXPECT_EQ(d.pixels, ce::probe::ScreenPixels(RECT{0, 0, 240, 320}));
    EXPECT_EQ(d.pixels[7 * 240 + 5], RGB(6, 249, 1));
    // The probe's reads are not the program's.
    EXPECT_EQ(ce::probe::ScreenCounters().bytesRead, 0u);

    // A rectangle, cut to the screen; the same pixels give the same bytes.
    RECT corner{230, 310, 260, 340};
    ASSERT_TRUE(ce::probe::CaptureScreenPng(file, &corner, &error)) << error;
    Decoded part = ReadPng(file);
    EXPECT_EQ(part.width, 10);
    EXPECT_EQ(part.height, 10);
    EXPECT_EQ(part.pixels, ce::probe::ScreenPixels(RECT{230, 310, 240, 320}));
    EXPECT_EQ(ce::probe::EncodeScreenPng(&corner), ce::probe::EncodeScreenPng(&corner));
    RECT off{300, 0, 400, 10};
    EXPECT_TRUE(ce::probe::EncodeScreenPng(&off, &error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ce::probe::ScreenPixel(-1, 0), CLR_INVALID);
}

}  // namespace
