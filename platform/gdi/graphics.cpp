/*
 * Builds the device's drawing state once and then hands out shared handles from it. The
 * constructor fills the table of stock objects, whereas system colour brushes and system cursors
 * are made on first request and kept. Those two caches share sysBrushMutex_, apart from the
 * graphics lock that guards pixels and the screen cursor. The device's configuration and handle
 * table must be ready before construction, which uses both.
 */
#include "platform/gdi/graphics.h"

#include <algorithm>

#include "ce/gdi.h"
#include "ce/user.h"
#include "platform/controls/message_box_board.h"
#include "platform/gdi/color.h"
#include "platform/gdi/pixel_transfer.h"
#include "platform/gdi/screen_cursor.h"
#include "platform/gdi/system_cursors.h"
#include "platform/kernel/device.h"

namespace ce {

namespace {

template <class T>
uint32_t InsertStock(Device& device, std::shared_ptr<T> object) {
    // Marked before insertion, because the flag is a plain bool and the handle can be looked up
    // once it is in the table.
    object->MarkStock();
    return device.Handles().Insert(std::move(object), 0);
}

}  // namespace

Graphics::Graphics(Device& device)
    : device_(device),
      framebuffer_(std::make_shared<Bitmap>(device.Config().screenWidth, device.Config().screenHeight, 24)),
      recycler_(std::make_shared<PixelRecycler>()),
      cursor_(std::make_unique<ScreenCursor>()),
      boxes_(std::make_unique<MessageBoxBoard>()),
      wideCopies_(HostCopiesWide()) {
    // GetStockObject's indices: the brushes, the pens, then the fonts.
    const uint32_t greys[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    for (int i = 0; i < 5; ++i) stock_[i] = InsertStock(device, std::make_shared<Brush>(greys[i]));
    stock_[5] = InsertStock(device, std::make_shared<Brush>(Brush::kHollow));
    stock_[6] = InsertStock(device, std::make_shared<Pen>(0, 1, 0xFFFFFF));
    stock_[7] = InsertStock(device, std::make_shared<Pen>(0, 1, 0x000000));
    stock_[8] = InsertStock(device, std::make_shared<Pen>(5, 1, 0x000000));
    stock_[13] = InsertStock(device, std::make_shared<Font>());  // SYSTEM_FONT
    stock_[17] = stock_[13];                                     // DEFAULT_GUI_FONT is the same face
    auto one = std::make_shared<Bitmap>(1, 1, 1);
    one->Set(0, 0, 0xFFFFFF);
    defaultBitmap_ = InsertStock(device, one);
    HandleTable& handles = device.Handles();
    // Looked up by handle to get typed pointers; `one` can be moved from last because InsertStock
    // received a copy.
    first_ = FirstObjects{stock_[WHITE_BRUSH],
                          stock_[BLACK_PEN],
                          stock_[SYSTEM_FONT],
                          defaultBitmap_,
                          handles.Get<Brush>(stock_[WHITE_BRUSH]),
                          handles.Get<Pen>(stock_[BLACK_PEN]),
                          handles.Get<Font>(stock_[SYSTEM_FONT]),
                          std::move(one)};
}

// Defined here because the header only forward-declares ScreenCursor and MessageBoxBoard, and
// their unique_ptrs need complete types to delete.
Graphics::~Graphics() = default;

uint32_t Graphics::Stock(int index) const {
    // Index -1 or 20 stops here; an unfilled slot such as 9 passes and still gives 0, as the array
    // starts zeroed.
    if (index < 0 || index >= static_cast<int>(stock_.size())) return 0;
    return stock_[index];
}

uint32_t Graphics::SysColorBrush(int index) {
    std::lock_guard lock(sysBrushMutex_);
    // A new index gets a zero entry, so 0 means the brush is not made yet.
    auto& handle = sysBrushes_[index];
    if (!handle) handle = InsertStock(device_, std::make_shared<Brush>(ToPixel(GetSysColor(index))));
    return handle;
}

uint32_t Graphics::SystemCursor(uint16_t id) {
    constexpr uint16_t kArrow = 32512, kWait = 32514;
    if (id != kArrow && id != kWait) return 0;
    std::shared_ptr<Icon> image;
    uint32_t handle = 0;
    {
        std::lock_guard lock(sysBrushMutex_);
        auto& known = systemCursors_[id];
        if (known) return known;
        const auto& config = device_.Config();
        // The shorter side decides, so orientation does not matter: 240 × 320 gives 1, 480 × 640
        // gives 2.
        int scale = std::min(config.screenWidth, config.screenHeight) >= 480 ? 2 : 1;
        image = id == kWait ? MakeWaitCursor(scale) : MakeArrowCursor();
        known = handle = device_.Handles().Insert(image, 0);
    }
    // Reached only by the call that created the cursor. The block above has already released
    // sysBrushMutex_, so the two locks are never nested here.
    if (id == kWait) {
        std::lock_guard lock(mutex_);
        cursor_->SetWaitCursor(handle, image);
    }
    return handle;
}

bool Graphics::IsSystemCursor(uint32_t handle) {
    std::lock_guard lock(sysBrushMutex_);
    for (const auto& [id, h] : systemCursors_)
        if (h == handle) return true;
    return false;
}

bool Graphics::UseWideCopies(bool on) {
    wideCopies_ = on && HostCopiesWide();
    return wideCopies_;
}

void Graphics::Refit(int width, int height) {
    // Resizes the existing Bitmap in place, so references to the framebuffer object still name the
    // same one.
    framebuffer_->Resize(width, height);
}

Graphics& Gdi() {
    return Device::Current().Graphics();
}

}  // namespace ce
