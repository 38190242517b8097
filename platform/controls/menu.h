// A menu: the items of a menu bar or popup, each a command, a separator or a popup of its
// own, kept behind an HMENU of the process that made it.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/handle_table.h"

namespace ce {

class Menu;

struct MenuItem {
    UINT flags = 0;  // MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP
    UINT id = 0;     // the command; 0 for separators and popups
    std::u16string text;
    uint32_t popup = 0;  // the HMENU of the popup an MF_POPUP item opens

    bool IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
    bool IsPopup() const { return (flags & MF_POPUP) != 0; }
    bool Enabled() const { return !(flags & (MF_GRAYED | MF_DISABLED)); }
};

class Menu : public KernelObject {
public:
    const char* Kind() const override { return "menu"; }

    // A copy of the items, for drawing and tracking without holding the lock.
    std::vector<MenuItem> Items() const {
        std::lock_guard lock(mutex);
        return items;
    }

    mutable std::mutex mutex;
    std::vector<MenuItem> items;  // guarded by `mutex`
};

std::shared_ptr<Menu> FindMenu(HMENU menu);

// The menu a menu resource (RT_MENU, the standard template) describes, as a fresh HMENU of
// the calling process; null with ERROR_INVALID_DATA when the template is malformed.
HMENU MenuFromTemplate(const uint8_t* data, size_t size);

}  // namespace ce
