// Picture files as the shell's image loader reads them. The first byte picks the type
// (j: JPEG, g: GIF, p: PNG, b: BMP, anything else: by a name the loader does not know); the
// rest is the file. Every decoder stays inside the bytes, refuses with a reason what it cannot
// read, and makes only bitmaps of a sensible size.
#include <string>

#include "platform/gdi/image_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char16_t* name = u"picture.dat";
    switch (data[0]) {
        case 'j':
            name = u"picture.jpg";
            break;
        case 'g':
            name = u"picture.GIF";
            break;
        case 'p':
            name = u"picture.png";
            break;
        case 'b':
            name = u"picture.bmp";
            break;
        default:
            break;
    }
    std::string why;
    auto bitmap = ce::DecodeImageFile(name, std::span<const uint8_t>(data + 1, size - 1), &why);
    fuzz::Require(bitmap || !why.empty(), "a refused picture says why");
    if (bitmap) {
        fuzz::Require(bitmap->Width() > 0 && bitmap->Height() > 0, "a picture has pixels");
        fuzz::Require(bitmap->Width() <= ce::kMaxImageSide && bitmap->Height() <= ce::kMaxImageSide,
                      "a picture is no larger than the loader's limit");
        fuzz::Require(bitmap->Pixels().size() == size_t(bitmap->Width()) * size_t(bitmap->Height()),
                      "every pixel is there");
    }
    return 0;
}
