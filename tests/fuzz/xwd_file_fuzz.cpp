// X window dumps as the live tests read them back from xwd: the reader stays inside the
// bytes and either gives a picture whose pixels fill it or says why not.
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tests/live/xwd_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    auto picture = live_test::ReadXwd(std::string(reinterpret_cast<const char*>(data), size), &why);
    if (picture) {
        fuzz::Require(picture->width > 0 && picture->height > 0, "a picture has pixels");
        fuzz::Require(picture->rgb.size() == static_cast<size_t>(picture->width) * picture->height,
                      "the pixels fill the picture");
        for (uint32_t p : picture->rgb) fuzz::Require(p <= 0xFFFFFF, "a pixel is a colour");
    } else {
        fuzz::Require(!why.empty(), "a refusal says why");
    }
    return 0;
}
