// The icons of the taskbar's notification area: what each program asked to show, keyed by
// its window and id, in the order they came (the first one sits at the far right).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/notify_icon_probe.h"

namespace ce {

class Icon;

struct NotifyIcon {
    uint32_t owner = 0;  // HWND value
    uint32_t id = 0;
    uint32_t callbackMessage = 0;  // 0 without NIF_MESSAGE
    std::shared_ptr<Icon> image;   // kept by the shell, so the owner may destroy its HICON
    std::u16string tip;
};

class NotifyIconSet {
public:
    // What Shell_NotifyIcon does to the set; false (with the reason for GetLastError in
    // `error`) when it cannot, and then nothing changes.
    bool Apply(DWORD message, const NOTIFYICONDATAW& data, DWORD* error);

    const std::vector<NotifyIcon>& Icons() const { return icons_; }
    // Forgets every icon of a window that is gone.
    bool DropDeadOwners();

private:
    NotifyIcon* Find(uint32_t owner, uint32_t id);
    std::vector<NotifyIcon> icons_;
};

// Where icon `index` sits in a taskbar `barWidth` wide: slots of 20 pixels (×scale) from the
// right edge leftwards, each holding a 16-pixel icon centred in the bar's height.
RECT NotifyIconSlot(size_t index, int barWidth, int barHeight, int scale);
RECT NotifyIconImageRect(size_t index, int barWidth, int barHeight, int scale);

// Paints an icon's pixels, blended by their alpha, scaled to fill `target`.
void PaintIcon(HDC dc, const Icon& icon, const RECT& target);

namespace shell {
// Messages of the taskbar window (class kTaskbarClass). kNotifyIconRequest: wParam the
// NIM_ value, lParam a NotifyIconRequest*. kListNotifyIcons: lParam a
// std::vector<probe::NotifyIconView>* to fill.
inline constexpr UINT kNotifyIconRequest = WM_USER + 0x300;
inline constexpr UINT kListNotifyIcons = WM_USER + 0x301;

struct NotifyIconRequest {
    NOTIFYICONDATAW data;
    DWORD error = 0;
};
}  // namespace shell

}  // namespace ce
