/*
 * Keeps the set of notification icons and works out where and how each one is drawn. Apply changes
 * the set one request at a time, using Find to match owner and id and TakeImage to resolve the
 * icon handle, while DropDeadOwners clears out icons whose window no longer exists. The position
 * in the vector is the index that the slot functions take, so removing an icon moves the later
 * ones one slot to the right. PaintIcon uses none of this state and draws into whatever rectangle
 * it is given.
 */
#include "platform/shell/notify_icons.h"

#include <algorithm>

#include "platform/gdi/icon.h"
#include "platform/kernel/device.h"

namespace ce {

namespace {

std::u16string TipOf(const NOTIFYICONDATAW& data) {
    size_t n = 0;
    while (n < std::size(data.szTip) && data.szTip[n]) ++n;  // an unterminated tip stops at 64
    return std::u16string(data.szTip, n);
}

// NIF_ICON: a null handle shows an empty slot; anything else must be an icon.
bool TakeImage(const NOTIFYICONDATAW& data, NotifyIcon& icon, DWORD* error) {
    if (!(data.uFlags & NIF_ICON)) return true;
    if (!data.hIcon) {
        icon.image.reset();
        return true;
    }
    // The shared pointer keeps the image alive independently of the handle it was looked up by.
    auto image = Device::Current().Handles().Get<Icon>(data.hIcon.value);
    if (!image) {
        *error = ERROR_INVALID_HANDLE;
        return false;
    }
    icon.image = std::move(image);
    return true;
}

}  // namespace

// The result points into the vector, so it is good only until an icon is added or removed.
NotifyIcon* NotifyIconSet::Find(uint32_t owner, uint32_t id) {
    auto it = std::find_if(icons_.begin(), icons_.end(),
                           [&](const NotifyIcon& i) { return i.owner == owner && i.id == id; });
    return it == icons_.end() ? nullptr : &*it;
}

bool NotifyIconSet::Apply(DWORD message, const NOTIFYICONDATAW& data, DWORD* error) {
    uint32_t owner = data.hWnd.value;
    NotifyIcon* existing = Find(owner, data.uID);
    switch (message) {
        case NIM_ADD: {
            if (existing) {
                *error = ERROR_ALREADY_EXISTS;
                return false;
            }
            // Only adding needs a live window; modify and delete go by the key alone.
            if (!IsWindow(data.hWnd)) {
                *error = ERROR_INVALID_WINDOW_HANDLE;
                return false;
            }
            NotifyIcon icon;
            icon.owner = owner;
            icon.id = data.uID;
            if (!TakeImage(data, icon, error)) return false;
            if (data.uFlags & NIF_MESSAGE) icon.callbackMessage = data.uCallbackMessage;
            if (data.uFlags & NIF_TIP) icon.tip = TipOf(data);
            icons_.push_back(std::move(icon));
            return true;
        }
        case NIM_MODIFY: {
            if (!existing) {
                *error = ERROR_NOT_FOUND;
                return false;
            }
            // Works on a copy, so a bad icon handle leaves the stored entry untouched; fields
            // whose NIF_ flag is missing keep their old values.
            NotifyIcon changed = *existing;
            if (!TakeImage(data, changed, error)) return false;
            if (data.uFlags & NIF_MESSAGE) changed.callbackMessage = data.uCallbackMessage;
            if (data.uFlags & NIF_TIP) changed.tip = TipOf(data);
            *existing = std::move(changed);
            return true;
        }
        case NIM_DELETE:
            if (!existing) {
                *error = ERROR_NOT_FOUND;
                return false;
            }
            // Subtracting data() turns the pointer from Find into an index for erase.
            icons_.erase(icons_.begin() + (existing - icons_.data()));
            return true;
        default:
            *error = ERROR_INVALID_PARAMETER;
            return false;
    }
}

bool NotifyIconSet::DropDeadOwners() {
    auto gone = std::remove_if(icons_.begin(), icons_.end(),
                               [](const NotifyIcon& i) { return !IsWindow(HWND(i.owner)); });
    // Must be tested before the erase, which invalidates the iterator.
    bool any = gone != icons_.end();
    icons_.erase(gone, icons_.end());
    return any;
}

// In a bar 240 wide at scale 1, index 0 spans 220 to 240 and index 1 spans 200 to 220.
RECT NotifyIconSlot(size_t index, int barWidth, int barHeight, int scale) {
    int slot = 20 * scale;
    int right = barWidth - static_cast<int>(index) * slot;
    return RECT{right - slot, 0, right, barHeight};
}

// For index 0 in a bar of 240 by 26 at scale 1, the margins are 2 and 5, giving 222, 5, 238, 21.
RECT NotifyIconImageRect(size_t index, int barWidth, int barHeight, int scale) {
    RECT slot = NotifyIconSlot(index, barWidth, barHeight, scale);
    int size = 16 * scale;
    int left = slot.left + (slot.right - slot.left - size) / 2;
    int top = (barHeight - size) / 2;
    return RECT{left, top, left + size, top + size};
}

void PaintIcon(HDC dc, const Icon& icon, const RECT& target) {
    int w = target.right - target.left, h = target.bottom - target.top;
    if (w <= 0 || h <= 0 || icon.Width() <= 0 || icon.Height() <= 0) return;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Takes the nearest source pixel, rounding down: a 32-pixel icon drawn 16 wide reads
            // column 10 for x = 5. As x stays below w, the column stays below the icon's width.
            uint32_t argb = icon.At(x * icon.Width() / w, y * icon.Height() / h);
            uint32_t alpha = argb >> 24;
            if (alpha == 0) continue;
            int px = target.left + x, py = target.top + y;
            uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
            if (alpha < 255) {
                COLORREF under = GetPixel(dc, px, py);
                // Colours are weighted by alpha here, so they must not be premultiplied. With
                // alpha 128, 200 over 100 gives (25600 + 12700) / 255 = 150.
                auto mix = [&](uint32_t top, uint32_t bottom) {
                    return (top * alpha + bottom * (255 - alpha)) / 255;
                };
                r = mix(r, GetRValue(under));
                g = mix(g, GetGValue(under));
                b = mix(b, GetBValue(under));
            }
            SetPixel(dc, px, py, RGB(r, g, b));
        }
    }
}

}  // namespace ce
