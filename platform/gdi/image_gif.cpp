// GIF through giflib: the first frame, placed on the logical screen; transparent pixels and
// what the frame leaves uncovered show the backdrop.
#include <cstring>

#include <gif_lib.h>

#include "platform/gdi/image_file.h"

namespace ce {

namespace {

// A read position over bytes owned by the caller. `at` never passes the end, because
// ReadFromMemory advances it only by what it copied, so the subtraction there cannot wrap.
struct MemoryInput {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

// The callback giflib pulls its input through. A short count is how it learns that the data has
// ended: with 10 bytes left and 16 wanted it gets 10, then 0.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int wanted) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    size_t n = std::min(static_cast<size_t>(wanted < 0 ? 0 : wanted), in->bytes.size() - in->at);
    std::memcpy(out, in->bytes.data() + in->at, n);
    in->at += n;
    return static_cast<int>(n);
}

// Owns the giflib handle so that each return in DecodeGif closes it. It may hold null after a
// failed open, and it is not copyable because two owners would close the handle twice.
class GifFile {
public:
    explicit GifFile(GifFileType* gif) : gif_(gif) {}
    ~GifFile() {
        int ignored = 0;
        if (gif_) DGifCloseFile(gif_, &ignored);
    }
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;
    GifFileType* operator->() const { return gif_; }
    GifFileType* get() const { return gif_; }

private:
    GifFileType* gif_;
};

std::shared_ptr<Bitmap> Fail(std::string* error, const std::string& why) {
    if (error) *error = "gif: " + why;
    return nullptr;
}

}  // namespace

std::shared_ptr<Bitmap> DecodeGif(std::span<const uint8_t> bytes, std::string* error) {
    MemoryInput input{bytes};
    int code = 0;
    // `input` is declared before `gif`, so it outlives the handle that keeps a pointer to it.
    GifFile gif(DGifOpen(&input, ReadFromMemory, &code));
    if (!gif.get()) return Fail(error, GifErrorString(code) ? GifErrorString(code) : "cannot open");
    // Checked before DGifSlurp, which unpacks every frame of the file.
    if (gif->SWidth <= 0 || gif->SHeight <= 0 || gif->SWidth > kMaxImageSide || gif->SHeight > kMaxImageSide)
        return Fail(error, "bad screen size");
    if (DGifSlurp(gif.get()) != GIF_OK) return Fail(error, "cut short or corrupt");
    if (gif->ImageCount < 1) return Fail(error, "no frame");
    const SavedImage& frame = gif->SavedImages[0];
    // A frame's own colour table takes precedence over the one shared by the whole file.
    const ColorMapObject* colours = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    if (!colours || !frame.RasterBits) return Fail(error, "no colour table");
    GraphicsControlBlock control{};
    // Stays in force when the frame has no graphics control block; the zero from the initialiser
    // would make colour index 0 transparent.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif.get(), 0, &control);
    auto bitmap = std::make_shared<Bitmap>(gif->SWidth, gif->SHeight, 24);
    std::fill(bitmap->Pixels().begin(), bitmap->Pixels().end(), kImageBackdrop);
    const GifImageDesc& d = frame.ImageDesc;
    for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x) {
            int index = frame.RasterBits[static_cast<size_t>(y) * d.Width + x];
            int sx = d.Left + x, sy = d.Top + y;
            // A frame may overhang the screen: with Left 90 on a screen 100 wide, column 10 lands
            // on 100 and is skipped.
            if (sx < 0 || sy < 0 || sx >= gif->SWidth || sy >= gif->SHeight) continue;
            if (index == control.TransparentColor || index >= colours->ColorCount) continue;
            const GifColorType& c = colours->Colors[index];
            bitmap->Set(sx, sy, (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue);
        }
    return bitmap;
}

}  // namespace ce
