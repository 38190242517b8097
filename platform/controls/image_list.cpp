// Image lists: ImageList_Create and its siblings. A strip bitmap is cut from the left into as
// many whole images as its width holds; pixels of a masked list are transparent where the
// mask bitmap is white, or where the strip has the transparent colour of ImageList_AddMasked.
// Images keep full colour whatever ILC_COLOR* depth was asked for, as the screen's bitmaps do.
#include "platform/controls/image_list.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/color.h"
#include "platform/gdi/drawing_target.h"
#include "platform/gdi/graphics.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"

namespace ce {

int ImageList::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(images_.size());
}

int ImageList::Capacity() const {
    std::lock_guard lock(mutex_);
    return capacity_;
}

// The room grows by `grow` images at a time, or by what an add needs when that is more: the
// documented meaning of the growth is the size of each enlargement, so a list made with no
// growth still takes every image of a strip wider than its initial room.
int ImageList::Append(std::vector<Image> images) {
    std::lock_guard lock(mutex_);
    int first = static_cast<int>(images_.size());
    int need = first + static_cast<int>(images.size());
    while (capacity_ < need) capacity_ += std::max(grow_, need - capacity_);
    for (Image& image : images) images_.push_back(std::move(image));
    return first;
}

bool ImageList::Remove(int index) {
    std::lock_guard lock(mutex_);
    if (index == -1) {
        images_.clear();
        return true;
    }
    if (index < 0 || index >= static_cast<int>(images_.size())) return false;
    images_.erase(images_.begin() + index);
    return true;
}

bool ImageList::Copy(int index, Image* out) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(images_.size())) return false;
    *out = images_[static_cast<size_t>(index)];
    return true;
}

uint32_t ImageList::Background() const {
    std::lock_guard lock(mutex_);
    return background_;
}

uint32_t ImageList::SetBackground(uint32_t colour) {
    std::lock_guard lock(mutex_);
    return std::exchange(background_, colour);
}

std::shared_ptr<ImageList> FindImageList(uint32_t handle) {
    auto list = Device::Current().Handles().Get<ImageList>(handle);
    if (!list) SetLastError(ERROR_INVALID_HANDLE);
    return list;
}

}  // namespace ce

using namespace ce;

namespace {

// Cuts a strip into images of the list's size. `mask` (may be null) is white where the image
// is transparent; `transparent` (0x00RRGGBB) names the colour that is. Pixels beyond the
// strip's height are black, and clear in a masked list.
std::vector<ImageList::Image> Cut(const ImageList& list, const Bitmap& strip, const Bitmap* mask,
                                  std::optional<uint32_t> transparent) {
    int cx = list.Width(), cy = list.Height();
    int count = strip.Width() / cx;
    std::vector<ImageList::Image> images(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ImageList::Image& image = images[static_cast<size_t>(i)];
        image.pixels.assign(static_cast<size_t>(cx) * cy, 0);
        image.clear.assign(static_cast<size_t>(cx) * cy, 0);
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x) {
                size_t at = static_cast<size_t>(y) * cx + x;
                int sx = i * cx + x;
                if (y >= strip.Height()) {
                    image.clear[at] = list.Masked();
                    continue;
                }
                uint32_t pixel = strip.At(sx, y);
                bool clear = false;
                if (transparent) clear = pixel == *transparent;
                if (mask && sx < mask->Width() && y < mask->Height()) clear = mask->At(sx, y) != 0;
                if (!list.Masked()) clear = false;
                // The device blackens what its mask hides, so an image drawn without the mask
                // shows black there.
                image.pixels[at] = clear ? 0 : pixel;
                image.clear[at] = clear;
            }
    }
    return images;
}

int Add(HIMAGELIST handle, HBITMAP image, HBITMAP maskHandle, std::optional<uint32_t> transparent) {
    auto list = FindImageList(handle.value);
    if (!list) return -1;
    auto& handles = Device::Current().Handles();
    auto strip = handles.Get<Bitmap>(image.value);
    auto mask = maskHandle ? handles.Get<Bitmap>(maskHandle.value) : nullptr;
    if (!strip || (maskHandle && !mask)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    std::vector<ImageList::Image> images;
    {
        std::lock_guard lock(Gdi().Mutex());  // the bitmap may be selected into a context
        images = Cut(*list, *strip, mask.get(), transparent);
    }
    if (images.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return list->Append(std::move(images));
}

uint32_t Blend(uint32_t pixel, uint32_t with, int parts) {
    auto mix = [&](int shift) {
        uint32_t a = pixel >> shift & 0xFF, b = with >> shift & 0xFF;
        return ((a * static_cast<uint32_t>(4 - parts) + b * static_cast<uint32_t>(parts)) / 4) << shift;
    };
    return mix(16) | mix(8) | mix(0);
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
    if (cx <= 0 || cy <= 0 || initial < 0 || grow < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (Device::Current().Faults().Hit(fault::kImageListCreate)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto list = std::make_shared<ImageList>(cx, cy, (flags & ILC_MASK) != 0, initial, grow);
    return HIMAGELIST(Device::Current().Handles().Insert(std::move(list), CurrentProcessId()));
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    if (!FindImageList(list.value)) return FALSE;
    return Device::Current().Handles().Close(list.value) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST handle) {
    auto list = FindImageList(handle.value);
    return list ? list->Count() : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
    auto list = FindImageList(handle.value);
    if (!list || !cx || !cy) return FALSE;
    *cx = list->Width();
    *cy = list->Height();
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    return Add(list, image, mask, std::nullopt);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor) {
    return Add(list, image, nullptr, ToPixel(maskColor));
}

BOOL ImageList_Remove(HIMAGELIST handle, int index) {
    auto list = FindImageList(handle.value);
    return list && list->Remove(index) ? TRUE : FALSE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF colour) {
    auto list = FindImageList(handle.value);
    return list ? list->SetBackground(colour) : CLR_NONE;
}

COLORREF ImageList_GetBkColor(HIMAGELIST handle) {
    auto list = FindImageList(handle.value);
    return list ? list->Background() : CLR_NONE;
}

// ILD_MASK draws the mask itself (black where the image shows, white where it is clear);
// ILD_BLEND25 and ILD_BLEND50 tint what shows with the system highlight colour.
BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC dc, int x, int y, UINT style) {
    auto list = FindImageList(handle.value);
    if (!list) return FALSE;
    ImageList::Image image;
    if (!list->Copy(index, &image)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint32_t background = list->Background();
    bool throughMask = list->Masked() && ((style & ILD_TRANSPARENT) || background == CLR_NONE);
    std::optional<uint32_t> fill;
    if (list->Masked() && !throughMask) fill = ToPixel(background);
    int tint = (style & ILD_BLEND50) ? 2 : (style & ILD_BLEND25) ? 1 : 0;
    uint32_t highlight = ToPixel(GetSysColor(COLOR_HIGHLIGHT));
    Drawing d(dc);
    if (!d) return FALSE;
    Graphics& g = Gdi();
    std::lock_guard lock(g.Mutex());
    DrawTarget t = d.Target(g);
    if (!t) return FALSE;
    int cx = list->Width(), cy = list->Height();
    uint64_t written = 0;
    for (int row = 0; row < cy; ++row)
        for (int col = 0; col < cx; ++col) {
            int px = x + col + t.origin.x, py = y + row + t.origin.y;
            if (px < 0 || py < 0 || px >= t.surface->Width() || py >= t.surface->Height()) continue;
            if (!RegionContains(t.clip, px, py)) continue;
            size_t at = static_cast<size_t>(row) * cx + col;
            bool clear = image.clear[at] != 0;
            uint32_t pixel = 0;
            if (style & ILD_MASK) {
                pixel = clear ? 0xFFFFFF : 0;
            } else if (clear && throughMask) {
                continue;
            } else if (clear && fill) {
                pixel = *fill;
            } else {
                pixel = tint ? Blend(image.pixels[at], highlight, tint) : image.pixels[at];
            }
            t.surface->Set(px, py, pixel);
            ++written;
        }
    if (t.screen) g.CountWritten(written);
    return TRUE;
}
