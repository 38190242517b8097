// The notification icons as a test or the runner sees them: who owns each, and where it
// shows for a tap.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ce::probe {

inline constexpr const WCHAR* kTaskbarClassName = u"HHTaskBar";

struct NotifyIconView {
    HWND owner{};
    uint32_t id = 0;
    uint32_t callbackMessage = 0;
    std::u16string tip;
    bool hasImage = false;
    RECT screen{};  // where the icon shows, for a tap
};
// The notification icons on the taskbar now, right to left; empty when there is no taskbar.
std::vector<NotifyIconView> NotifyIcons();

}  // namespace ce::probe
