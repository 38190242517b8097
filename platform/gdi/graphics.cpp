#include "platform/gdi/graphics.h"

#include "ce/gdi.h"
#include "ce/user.h"
#include "platform/controls/message_box_board.h"
#include "platform/gdi/color.h"
#include "platform/kernel/device.h"

namespace ce {

namespace {

template <class T>
uint32_t InsertStock(Device& device, std::shared_ptr<T> object) {
    object->MarkStock();
    return device.Handles().Insert(std::move(object), 0);
}

}  // namespace

Graphics::Graphics(Device& device)
    : device_(device),
      framebuffer_(std::make_shared<Bitmap>(device.Config().screenWidth, device.Config().screenHeight, 24)),
      recycler_(std::make_shared<PixelRecycler>()),
      boxes_(std::make_unique<MessageBoxBoard>()) {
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
    first_ = FirstObjects{stock_[WHITE_BRUSH],
                          stock_[BLACK_PEN],
                          stock_[SYSTEM_FONT],
                          defaultBitmap_,
                          handles.Get<Brush>(stock_[WHITE_BRUSH]),
                          handles.Get<Pen>(stock_[BLACK_PEN]),
                          handles.Get<Font>(stock_[SYSTEM_FONT]),
                          std::move(one)};
}

Graphics::~Graphics() = default;

uint32_t Graphics::Stock(int index) const {
    if (index < 0 || index >= static_cast<int>(stock_.size())) return 0;
    return stock_[index];
}

uint32_t Graphics::SysColorBrush(int index) {
    std::lock_guard lock(sysBrushMutex_);
    auto& handle = sysBrushes_[index];
    if (!handle) handle = InsertStock(device_, std::make_shared<Brush>(ToPixel(GetSysColor(index))));
    return handle;
}

Graphics& Gdi() {
    return Device::Current().Graphics();
}

}  // namespace ce
