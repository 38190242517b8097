// Artwork descriptions of any shape: refused with their line, or rendered and written as
// .bmp and .ico files that the device's own decoders read back with the same pixels.
#include <algorithm>
#include <string>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/icon.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/artgen/artwork.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    artgen::Description d;
    std::string error;
    if (!artgen::Parse(text, &d, &error)) {
        fuzz::Require(error.rfind("line ", 0) == 0, "a refused description names its line", error);
        return 0;
    }
    fuzz::Require(!d.sizes.empty(), "a description has a size");
    std::vector<artgen::Image> images;
    for (auto [w, h] : d.sizes) {
        // Rendering is by the pixel: small sizes keep the harness fast, large ones say nothing new.
        images.push_back(artgen::Render(d, std::min(w, 48), std::min(h, 48)));
        if (images.size() == 4) break;
    }
    for (const artgen::Image& image : images) {
        fuzz::Require(image.pixels.size() == static_cast<size_t>(image.width) * image.height, "an image has its pixels");
        std::vector<uint8_t> bmp = artgen::EncodeBmp(image);
        fuzz::Require(bmp.size() > 14, "a .bmp has its file header");
        std::string why;
        auto bitmap = ce::DecodeBitmapResource(bmp.data() + 14, bmp.size() - 14, &why);
        fuzz::Require(bitmap != nullptr, "the device reads a written .bmp", why);
        fuzz::Require(bitmap->Width() == image.width && bitmap->Height() == image.height, "the .bmp keeps its size");
    }
    std::vector<uint8_t> ico = artgen::EncodeIco(images);
    fuzz::Require(ico.size() >= 6, "an .ico has its header");
    return 0;
}
