// The device's drawing facility: the screen's framebuffer (the pixels the panel shows, one
// 0x00RRGGBB value each), the stock drawing objects, and the lock that guards every pixel
// and every device context's state. Two device threads of one program may draw at once
// (a main thread and a watchdog); each drawing call holds the lock for its whole change.
//
// Lock order: the kernel lock (window geometry) is taken and released before this lock,
// never inside it; the handle table's lock may be taken inside it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/pixel_recycler.h"
#include "platform/kernel/light_mutex.h"

namespace ce {

class Device;
class MessageBoxBoard;
class ScreenCursor;

namespace fault {
inline constexpr std::string_view kBitmapCreate = "gdi.bitmap";  // CreateCompatibleBitmap, CreateBitmap
inline constexpr std::string_view kDcCreate = "gdi.dc";          // GetDC, GetWindowDC, CreateCompatibleDC
}

// What the framebuffer has been through: 3 bytes for each pixel read or written.
struct FramebufferCounters {
    uint64_t bytesRead = 0;
    uint64_t bytesWritten = 0;
};

class Graphics {
public:
    explicit Graphics(Device& device);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    LightMutex& Mutex() { return mutex_; }

    // --- With Mutex() held ---------------------------------------------------------------
    // The framebuffer at the display's current size (it follows orientation changes).
    Bitmap& Framebuffer(int width, int height) {
        if (framebuffer_->Width() != width || framebuffer_->Height() != height) [[unlikely]]
            Refit(width, height);
        return *framebuffer_;
    }
    Bitmap& Framebuffer() { return *framebuffer_; }
    // The cursor the panel shows over the framebuffer.
    ScreenCursor& Cursor() { return *cursor_; }

    // --- Any time ------------------------------------------------------------------------
    void CountRead(uint64_t pixels) { read_.fetch_add(pixels * 3, std::memory_order_relaxed); }
    void CountWritten(uint64_t pixels) { written_.fetch_add(pixels * 3, std::memory_order_relaxed); }
    FramebufferCounters Counters() const { return {read_.load(), written_.load()}; }
    void ResetCounters() {
        read_ = 0;
        written_ = 0;
    }

    // GetStockObject's objects (0 for an index with none), the 1 x 1 monochrome bitmap every
    // memory context starts with, and the brushes of the system colours.
    uint32_t Stock(int index) const;
    uint32_t DefaultBitmap() const { return defaultBitmap_; }
    uint32_t SysColorBrush(int index);
    // The system's cursor IDC_ARROW or IDC_WAIT: one handle each for the device's lifetime.
    uint32_t SystemCursor(uint16_t id);
    bool IsSystemCursor(uint32_t handle);
    // What a new context holds before a program selects anything (a memory context also the
    // 1 x 1 bitmap), kept here so that making a context looks nothing up.
    struct FirstObjects {
        uint32_t brushHandle, penHandle, fontHandle, bitmapHandle;
        std::shared_ptr<Brush> brush;
        std::shared_ptr<Pen> pen;
        std::shared_ptr<Font> font;
        std::shared_ptr<Bitmap> bitmap;
    };
    const FirstObjects& First() const { return first_; }

    // Pixel buffers of deleted bitmaps, for the next bitmap of their size.
    const std::shared_ptr<PixelRecycler>& Recycler() const { return recycler_; }

    MessageBoxBoard& Boxes() { return *boxes_; }

    // Whether the pixel copies take eight pixels a step with the host's 256-bit instructions:
    // on where the host has them, found once when the device is built. Tests turn it off to
    // run the four-pixel path; asking for it on where the host lacks them leaves it off.
    // Changed only while nothing draws. Returns the setting it leaves.
    bool WideCopies() const { return wideCopies_; }
    bool UseWideCopies(bool on);

private:
    void Refit(int width, int height);  // out of line: each drawing call inlines the check above

    Device& device_;
    LightMutex mutex_;
    std::shared_ptr<Bitmap> framebuffer_;
    std::shared_ptr<PixelRecycler> recycler_;
    FirstObjects first_;
    std::atomic<uint64_t> read_{0};
    std::atomic<uint64_t> written_{0};
    std::array<uint32_t, 20> stock_{};
    uint32_t defaultBitmap_ = 0;
    std::mutex sysBrushMutex_;
    std::map<int, uint32_t> sysBrushes_;
    std::map<uint16_t, uint32_t> systemCursors_;  // guarded by sysBrushMutex_
    std::unique_ptr<ScreenCursor> cursor_;
    // Modal message boxes are the platform's own windows on this screen; their board (the open
    // boxes and the answers queued for boxes to come) lives with the screen they are shown on.
    std::unique_ptr<MessageBoxBoard> boxes_;
    bool wideCopies_;
};

// The booted device's graphics.
Graphics& Gdi();

}  // namespace ce
