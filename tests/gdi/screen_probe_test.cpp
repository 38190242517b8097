// The probe's view of the screen: PNG captures that read back as the pixels shown.
#include <png.h>

#include <filesystem>
#include <vector>

#include "tests/gdi/gdi_fixture.h"

namespace {

using gdi_test::GdiTest;

struct Decoded {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
};

// Reads an 8-bit RGB file; empty for anything else. libpng's simplified reader keeps its error
// recovery inside the library, so no jump crosses this frame's objects.
Decoded ReadPng(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.string().c_str())) return Decoded{};
    if (image.format != PNG_FORMAT_RGB) {
        png_image_free(&image);
        return Decoded{};
    }
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return Decoded{};
    Decoded d;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
        d.pixels.push_back(RGB(bytes[i], bytes[i + 1], bytes[i + 2]));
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
