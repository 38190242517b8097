// SHLoadImageFile: each picture type the loader knows, read into a bitmap with the pixels the
// file holds; and a table of damaged, unknown and missing files, each of which gives NULL and
// leaves the process holding nothing more.
#include <gtest/gtest.h>

#include <windows.h>
#include <aygshell.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/probe/probe.h"
#include "platform/probe/screen_probe.h"
#include "tests/support/device_fixture.h"

namespace {

using Bytes = std::string;

// 2 × 2: red, green (transparent), green (transparent), red.
const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00,
                              0x00, 0x00, 0xFF, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00, 0x2C, 0x00, 0x00,
                              0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x03, 0x44, 0x02, 0x05, 0x00, 0x3B};

// A 24-bit BMP file, 2 × 2, bottom row first: blue, white / then black, yellow on top.
Bytes Bmp() {
    // Writes a 14-byte file header, a 40-byte info header and 16 bytes of rows, 70 bytes in all.
    // The damage cases further down index into this layout, so a change here shifts their offsets.
    Bytes b;
    // Low byte first, as BMP wants it whatever the host's byte order: 70 goes out as 46 00 00 00.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        b.push_back(static_cast<char>(v));
        b.push_back(static_cast<char>(v >> 8));
    };
    b += "BM";
    put32(14 + 40 + 16);
    put32(0);
    put32(14 + 40);
    put32(40);
    put32(2);
    put32(2);
    put16(1);
    put16(24);
    for (int i = 0; i < 6; ++i) put32(0);
    // Pixels are stored blue, green, red. Two of them take 6 bytes and a row must fill a multiple
    // of 4, hence 8 bytes a row.
    const unsigned char rows[] = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,  // blue, white, padding
                                  0, 0, 0, 0, 0xFF, 0xFF, 0, 0};       // black, yellow, padding
    b.append(reinterpret_cast<const char*>(rows), sizeof rows);
    return b;
}

// A picture that can't be opened comes back as an empty string without failing the test, so
// callers have to notice it themselves.
Bytes Artwork(const char* name) {
    std::ifstream in(std::string(WANDERPAD_ARTWORK_DIR) + "/" + name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ImageLoaderTest : public ce::testing::DeviceTest {
protected:
    // The picture's size and its pixels, read through a memory context.
    struct Read {
        bool loaded = false;
        int width = 0, height = 0;
        std::vector<COLORREF> pixels;
        // Rows follow one another from the top: on an 8-wide picture (7, 2) is entry 2 * 8 + 7 =
        // 23. The range isn't checked and a Read that did not load has no pixels, so assert loaded
        // first.
        COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    };
    // Copies everything out and frees the bitmap before it returns, so the test has no GDI object
    // to clean up. A NULL from the loader gives a Read with loaded false and size 0 x 0.
    Read Load(const std::u16string& path) {
        Read r;
        HBITMAP bitmap = SHLoadImageFile(path.c_str());
        if (!bitmap) return r;
        r.loaded = true;
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        r.width = info.bmWidth;
        r.height = info.bmHeight;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) r.pixels.push_back(GetPixel(dc, x, y));
        // The bitmap has to leave the context before it can be deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        return r;
    }
    // A PNG of a screen area painted in known colours: left half red, right half blue.
    Bytes Png() {
        HDC screen = GetDC(nullptr);
        // Right and bottom edges are exclusive, so the two halves are 4 x 3 each and the picture
        // is 8 x 3.
        RECT left{0, 100, 4, 103}, right{4, 100, 8, 103};
        HBRUSH red = CreateSolidBrush(RGB(0xFF, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 0xFF));
        FillRect(screen, &left, red);
        FillRect(screen, &right, blue);
        DeleteObject(red);
        DeleteObject(blue);
        ReleaseDC(nullptr, screen);
        RECT area{0, 100, 8, 103};
        auto png = ce::probe::EncodeScreenPng(&area);
        return Bytes(png.begin(), png.end());
    }
};

TEST_F(ImageLoaderTest, EachKnownTypeGivesItsPixels) {
    // The array holds zero bytes, so its length is passed; read as a C string it would end at the
    // first one.
    ASSERT_TRUE(PutDeviceFile(u"\\two.gif", Bytes(reinterpret_cast<const char*>(kGif), sizeof kGif)));
    Read gif = Load(u"\\two.gif");
    ASSERT_TRUE(gif.loaded);
    EXPECT_EQ(gif.width, 2);
    EXPECT_EQ(gif.height, 2);
    EXPECT_EQ(gif.At(0, 0), RGB(0xFF, 0, 0));
    EXPECT_EQ(gif.At(1, 0), RGB(0xFF, 0xFF, 0xFF)) << "a transparent pixel shows the window colour";
    EXPECT_EQ(gif.At(0, 1), RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(gif.At(1, 1), RGB(0xFF, 0, 0));

    ASSERT_TRUE(PutDeviceFile(u"\\two.bmp", Bmp()));
    // Stored in small letters and asked for in capitals: neither the name nor its extension may
    // depend on case.
    Read bmp = Load(u"\\TWO.BMP");
    ASSERT_TRUE(bmp.loaded);
    // Row 0 is the top of the picture, which is the second row in the file.
    EXPECT_EQ(bmp.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(bmp.At(1, 0), RGB(0xFF, 0xFF, 0));
    EXPECT_EQ(bmp.At(0, 1), RGB(0, 0, 0xFF));
    EXPECT_EQ(bmp.At(1, 1), RGB(0xFF, 0xFF, 0xFF));

    ASSERT_TRUE(PutDeviceFile(u"\\strip.png", Png()));
    Read png = Load(u"\\strip.png");
    ASSERT_TRUE(png.loaded);
    EXPECT_EQ(png.width, 8);
    EXPECT_EQ(png.height, 3);
    EXPECT_EQ(png.At(0, 0), RGB(0xFF, 0, 0));
    EXPECT_EQ(png.At(7, 2), RGB(0, 0, 0xFF));

    // The device's own pictures, at the sizes its programs expect.
    ASSERT_TRUE(PutDeviceFile(u"\\about.jpg", Artwork("about.jpg")));
    ASSERT_TRUE(PutDeviceFile(u"\\logomark.gif", Artwork("logomark.gif")));
    Read about = Load(u"\\about.jpg"), logo = Load(u"\\logomark.gif");
    ASSERT_TRUE(about.loaded);
    EXPECT_EQ(about.width, 640);
    EXPECT_EQ(about.height, 200);
    ASSERT_TRUE(logo.loaded);
    EXPECT_EQ(logo.width, 150);
    EXPECT_EQ(logo.height, 150);
    // The logo's blue disc at its centre's left, white around it; the banner's blue band.
    EXPECT_EQ(logo.At(20, 75), RGB(0x2A, 0x5D, 0xB0));
    EXPECT_EQ(logo.At(0, 0), RGB(0xFF, 0xFF, 0xFF));
    // JPEG is lossy, so each channel of the band may be off by 6, while the GIF's colours above
    // must match exactly.
    COLORREF band = about.At(10, 10);
    EXPECT_NEAR(GetRValue(band), 0x2A, 6);
    EXPECT_NEAR(GetGValue(band), 0x5D, 6);
    EXPECT_NEAR(GetBValue(band), 0xB0, 6);
}

// The pickers' icon strips: three 22 x 22 images whose transparent green reads back exactly
// green, and which hold no pixel of that green where they draw.
TEST_F(ImageLoaderTest, ThePickersStripsKeepTheirTransparentGreenExact) {
    // A transparent colour has to match exactly, and JPEG can shift colours. The gaps start at x =
    // 16, 40 and 64, multiples of 8, the side of the blocks JPEG codes in.
    const COLORREF green = RGB(0, 0xFF, 0);
    for (const char* name : {"imgBrowseApplets.jpg", "imgBrowseShortcuts.jpg"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(PutDeviceFile(u"\\strip.jpg", Artwork(name)));
        Read strip = Load(u"\\strip.jpg");
        ASSERT_TRUE(strip.loaded);
        EXPECT_EQ(strip.width, 66);
        EXPECT_EQ(strip.height, 22);
        int greenPixels = 0, paintedGreen = 0;
        for (int y = 0; y < strip.height; ++y) {
            // x % 24 splits the strip into a plate (0 to 15) and a gap (16 to 23): x = 41 gives
            // 17, a gap, and x = 50 gives 2, a plate.
            for (int x = 0; x < strip.width; ++x) {
                // Between the images' plates, pixels 16-23, 40-47 and 64-65, lies the green.
                const bool between = x % 24 >= 16;
                if (between) greenPixels += strip.At(x, y) == green;
                else paintedGreen += strip.At(x, y) == green;
            }
        }
        // 18 gap columns of 22 rows are 396 pixels, so a single one that is slightly off fails the
        // test.
        EXPECT_EQ(greenPixels, (8 + 8 + 2) * 22);
        EXPECT_EQ(paintedGreen, 0);
    }
}

TEST_F(ImageLoaderTest, DamagedUnknownAndMissingFilesGiveNullAndNothingElse) {
    Bytes jpg = Artwork("about.jpg"), gif(reinterpret_cast<const char*>(kGif), sizeof kGif), bmp = Bmp(), png = Png();
    // The cuts and flips count from these bytes, so an artwork file that could not be read must
    // stop the test here.
    ASSERT_GT(jpg.size(), 1000u);
    // Inverts all eight bits, so the byte is sure to change, and works on a copy so that the
    // source can serve other cases.
    auto flip = [](Bytes b, size_t at) {
        b[at] = static_cast<char>(b[at] ^ 0xFF);
        return b;
    };
    auto cut = [](const Bytes& b, size_t n) { return b.substr(0, n); };
    // The last three cases are whole pictures under a wrong name: the extension picks the type,
    // and the contents then have to fit it.
    struct Case {
        const char* what;
        std::u16string name;
        Bytes bytes;
    } cases[] = {
        {"empty jpeg", u"\\a.jpg", ""},
        {"jpeg cut in its header", u"\\a.jpg", cut(jpg, 100)},
        {"jpeg cut in its data", u"\\a.jpg", cut(jpg, jpg.size() / 2)},
        {"jpeg without its last bytes", u"\\a.jpg", cut(jpg, jpg.size() - 2)},
        {"jpeg with a broken marker", u"\\a.jpg", flip(jpg, 2)},
        {"gif cut in its colour table", u"\\a.gif", cut(gif, 15)},
        {"gif cut in its pixels", u"\\a.gif", cut(gif, 40)},
        {"gif with a broken signature", u"\\a.gif", flip(gif, 0)},
        {"gif with a code size beyond its limit", u"\\a.gif", [&] {
             Bytes b = gif;
             // GIF codes are at most 12 bits wide, so a code size of 13 can't be valid.
             b[37] = 13;
             return b;
         }()},
        {"bmp cut in its rows", u"\\a.bmp", cut(bmp, bmp.size() - 6)},
        {"bmp without its file header", u"\\a.bmp", bmp.substr(14)},
        {"bmp of absurd size", u"\\a.bmp", [&] {
             Bytes b = bmp;
             // Bytes 18 to 21 are the width, low byte first. It turns from 2 into 0x7F7F7F, over 8
             // million pixels, while the file still holds 16 bytes of rows.
             b[18] = b[19] = b[20] = 0x7F;
             return b;
         }()},
        {"png cut short", u"\\a.png", cut(png, png.size() - 20)},
        {"png with a broken check sum", u"\\a.png", flip(png, png.size() - 20)},
        {"png with a broken signature", u"\\a.png", flip(png, 1)},
        {"a jpeg named .txt", u"\\a.txt", jpg},
        {"a gif named .jpg", u"\\a.jpg", gif},
        {"a name without an extension", u"\\a", jpg},
    };
    uint32_t pid = GetCurrentProcessId();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(PutDeviceFile(c.name, c.bytes));
        // Counted after the file is in place, so that the load alone lies between the two counts.
        // A decoder that gives up halfway must also give back any bitmap or context it made.
        auto before = ce::probe::LiveObjectsOf(pid);
        EXPECT_EQ(SHLoadImageFile(c.name.c_str()), HBITMAP());
        EXPECT_EQ(ce::probe::LiveObjectsOf(pid).gdiObjects, before.gdiObjects);
        // Cases share names; removing the file keeps one case from reading another's bytes.
        DeleteFileW(c.name.c_str());
    }
    EXPECT_EQ(SHLoadImageFile(u"\\nowhere\\missing.jpg"), HBITMAP());
    EXPECT_EQ(SHLoadImageFile(nullptr), HBITMAP());
}

}  // namespace
