// A device context: a handle-table object naming what it draws on — the whole screen, a
// window's client area (GetDC, BeginPaint), a whole window (GetWindowDC) or the bitmap
// selected into a memory context — and the drawing state programs set on it. What it draws
// on is fixed at creation. The state below is changed only by the running device thread (one
// runs at a time, as for borrowed handles); drawing calls read it with the graphics lock
// (Graphics::Mutex) held for the surfaces it names.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "ce/base.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi_object.h"
#include "platform/kernel/handle_table.h"

namespace ce {

class Device;

class DeviceContext final : public KernelObject {
public:
    enum class Target { Screen, Client, Window, Memory };

    // What a new context holds before anyone else can see it: stock objects that outlive
    // every drawing call, neither owned nor counted (a stock object is never deleted, so
    // its count is never asked), which makes a context cheap to make and to end.
    struct FirstObjects {
        uint32_t brushHandle, penHandle, fontHandle, bitmapHandle;
        Brush* brush;
        Pen* pen;
        Font* font;
        Bitmap* bitmap;  // selected into memory contexts only
    };

    // GetDC's context: the screen (window 0) or a window's client area.
    DeviceContext(uint32_t window, uint32_t process)
        : target_(window ? Target::Client : Target::Screen), window_(window), process_(process) {}
    DeviceContext(Target target, uint32_t window, uint32_t process)
        : target_(target), window_(window), process_(process) {}
    // A context that starts with its first objects, set here rather than selected afterwards.
    DeviceContext(Target target, uint32_t window, uint32_t process, const FirstObjects& first)
        : target_(target),
          window_(window),
          process_(process),
          bitmap_(target == Target::Memory ? first.bitmapHandle : 0, target == Target::Memory ? first.bitmap : nullptr),
          brush_(first.brushHandle, first.brush),
          pen_(first.penHandle, first.pen),
          font_(first.fontHandle, first.font) {}
    ~DeviceContext() override;
    const char* Kind() const override { return "dc"; }
    static constexpr HandleKind kHandleKind = HandleKind::DeviceContext;
    using HandleKindOwner = DeviceContext;
    HandleKind Tag() const override { return kHandleKind; }

    Target TargetKind() const { return target_; }
    bool IsScreen() const { return target_ == Target::Screen; }
    bool IsMemory() const { return target_ == Target::Memory; }
    uint32_t Window() const { return window_; }
    uint32_t Process() const { return process_; }

    // BeginPaint's context draws only inside the update rectangle (client coordinates).
    void LimitTo(const RECT& clientArea) {
        limited_ = true;
        limit_ = clientArea;
    }
    bool Limited() const { return limited_; }
    const RECT& Limit() const { return limit_; }

    // --- Drawing state, on the running device thread --------------------------------------

    // Selects an object of its kind in place of the current one; the previous handle.
    uint32_t SelectFont(uint32_t handle, std::shared_ptr<Font> font) {
        return Swap(font_, handle, std::move(font), true);
    }
    // One of the first objects back in place of the current one, held as they are.
    template <class T>
    uint32_t SelectStock(uint32_t handle, T* object) {
        return Swap(SlotOf<T>(), handle, Unowned(object), false);
    }
    // An object that is not stock: this context shares it and counts among its selectors.
    template <class T>
    uint32_t SelectShared(uint32_t handle, std::shared_ptr<T> object) {
        return Swap(SlotOf<T>(), handle, std::move(object), true);
    }

    Bitmap* SelectedBitmap() const { return bitmap_.object.get(); }
    const Brush* SelectedBrush() const { return brush_.object.get(); }
    const Pen* SelectedPen() const { return pen_.object.get(); }

    uint32_t textColor = 0x000000;  // COLORREF
    uint32_t bkColor = 0xFFFFFF;    // COLORREF
    int bkMode = 2;                 // OPAQUE
    int stretchMode = 1;            // BLACKONWHITE
    POINT penPosition{};

private:
    template <class T>
    struct Slot {
        Slot() = default;
        Slot(uint32_t first, T* object) : handle(first), object(Unowned(object)) {}
        uint32_t handle = 0;
        bool counted = false;  // the object counts this context among those selecting it
        std::shared_ptr<T> object;
    };
    template <class T>
    Slot<T>& SlotOf() {
        if constexpr (std::is_same_v<T, Bitmap>)
            return bitmap_;
        else if constexpr (std::is_same_v<T, Brush>)
            return brush_;
        else if constexpr (std::is_same_v<T, Pen>)
            return pen_;
        else
            return font_;
    }
    template <class T>
    static uint32_t Swap(Slot<T>& slot, uint32_t handle, std::shared_ptr<T> object, bool counted) {
        uint32_t previous = slot.handle;
        counted = counted && object;
        if (counted) object->Selected();
        if (slot.counted) slot.object->Deselected();
        slot.handle = handle;
        slot.object = std::move(object);
        slot.counted = counted;
        return previous;
    }
    // The object no longer counts this context; the pointer goes with the context.
    template <class T>
    static void Release(Slot<T>& slot) {
        if (slot.counted) slot.object->Deselected();
        slot.counted = false;
    }
    // A pointer that shares no ownership: copying it touches no count.
    template <class T>
    static std::shared_ptr<T> Unowned(T* object) {
        return std::shared_ptr<T>(std::shared_ptr<T>(), object);
    }

    Target target_;
    uint32_t window_;  // 0 for the screen and memory contexts
    uint32_t process_;
    bool limited_ = false;
    RECT limit_{};
    Slot<Bitmap> bitmap_;
    Slot<Brush> brush_;
    Slot<Pen> pen_;
    Slot<Font> font_;
};

// Makes a context with the device's first objects selected and puts it in the handle table
// for the calling process; `limit` (client coordinates) confines a painting context.
HDC NewDeviceContext(DeviceContext::Target target, uint32_t window, const RECT* limit);
HDC NewDeviceContext(Device& device, DeviceContext::Target target, uint32_t window, const RECT* limit);

}  // namespace ce
