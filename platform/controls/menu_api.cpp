// Menus as programs build them: creation, items, enabling and checking, destruction.
#include <windows.h>

#include <algorithm>

#include "platform/controls/menu.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/resources.h"

namespace ce {

// Builds and edits menus kept in the device's handle table, and reads them from binary templates.
// A popup item stores its popup's handle rather than the object, so each step down goes back
// through FindMenu. The editing functions resolve a handle with Lookup, find an item with Locate
// where they need one, and change `items` under that menu's mutex. Locate and Destroy recurse over
// copies of the items, so they hold no mutex on the way down. Insert adds the items for programs
// and templates alike.
std::shared_ptr<Menu> FindMenu(HMENU menu) {
    return Device::Current().Handles().Get<Menu>(menu.value);
}

namespace {

HMENU NewMenu() {
    auto menu = std::make_shared<Menu>();
    return HMENU(Device::Current().Handles().Insert(menu, CurrentProcessId()));
}

std::shared_ptr<Menu> Lookup(HMENU menu) {
    auto m = FindMenu(menu);
    if (!m) SetLastError(ERROR_INVALID_HANDLE);
    return m;
}

// The index of the item that `position` names (by command, searching popups too, or by
// position); the menu holding it is returned through `holder`.
int Locate(std::shared_ptr<Menu> menu, UINT position, UINT flags, std::shared_ptr<Menu>* holder,
           int depth = 0) {
    // Null stands for a bad handle from the caller or a popup whose handle has been closed. The
    // depth limit ends the search when popups lead back to a menu already visited.
    if (!menu || depth > 16) return -1;
    std::vector<MenuItem> items = menu->Items();
    if (flags & MF_BYPOSITION) {
        if (position >= items.size()) return -1;
        *holder = menu;
        return static_cast<int>(position);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].IsPopup() && !items[i].IsSeparator() && items[i].id == position) {
            *holder = menu;
            return static_cast<int>(i);
        }
        if (items[i].IsPopup()) {
            // Popups are searched as they are reached, so a match inside one wins over a direct
            // item with the same id further on.
            int found = Locate(FindMenu(HMENU(items[i].popup)), position, flags, holder, depth + 1);
            if (found >= 0) return found;
        }
    }
    return -1;
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    MenuItem item;
    // Bits that only steer the call, such as MF_BYPOSITION, are dropped here and never stored with
    // the item.
    item.flags = flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_MENUBREAK |
                          MF_MENUBARBREAK | MF_DEFAULT);
    if (item.IsPopup())
        item.popup = static_cast<uint32_t>(idOrPopup);
    else if (!item.IsSeparator())
        item.id = static_cast<UINT>(idOrPopup);
    if (!item.IsSeparator() && text) item.text = text;
    return item;
}

bool Insert(HMENU menu, int at, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    auto m = Lookup(menu);
    if (!m) return false;
    if ((flags & (MF_BITMAP | MF_OWNERDRAW)) || ((flags & MF_POPUP) && !FindMenu(HMENU(static_cast<uint32_t>(idOrPopup))))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if ((flags & MF_POPUP) && static_cast<uint32_t>(idOrPopup) == menu.value) {
        SetLastError(ERROR_INVALID_PARAMETER);  // a menu never holds itself
        return false;
    }
    MenuItem item = MakeItem(flags, idOrPopup, text);
    std::lock_guard lock(m->mutex);
    // Both -1 and a position past the end append: with 3 items, 7 becomes 3. The size is read
    // under the lock, which keeps the iterator below in range.
    if (at < 0 || at > static_cast<int>(m->items.size())) at = static_cast<int>(m->items.size());
    m->items.insert(m->items.begin() + at, std::move(item));
    return true;
}

void Destroy(uint32_t handle, int depth) {
    auto m = FindMenu(HMENU(handle));
    if (!m || depth > 16) return;
    // Recursing from a copy leaves the mutex free, which matters if a popup leads back here, since
    // one thread cannot lock a std::mutex twice.
    std::vector<MenuItem> items = m->Items();
    Device::Current().Handles().Close(handle);
    for (const MenuItem& item : items)
        if (item.IsPopup()) Destroy(item.popup, depth + 1);
}

// --- Menu templates -------------------------------------------------------------------------

class TemplateReader {
public:
    TemplateReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Word(uint16_t* out) {
        // Words are little-endian, so the bytes 0x10 0x00 read as 0x0010. A read that would pass
        // the end fails without moving `at_`.
        if (at_ + 2 > size_) return false;
        *out = static_cast<uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }
    bool Text(std::u16string* out) {
        for (;;) {
            uint16_t c = 0;
            if (!Word(&c)) return false;
            if (c == 0) return true;
            out->push_back(static_cast<char16_t>(c));
        }
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// One level of items, up to the one marked MF_END; popups recurse.
bool ReadLevel(TemplateReader& in, HMENU into, int depth) {
    if (depth > 16) return false;
    for (;;) {
        uint16_t flags = 0, id = 0;
        if (!in.Word(&flags)) return false;
        bool popup = (flags & MF_POPUP) != 0;
        // A popup has no id word: its text follows the flags directly, and its own items follow
        // the text.
        if (!popup && !in.Word(&id)) return false;
        std::u16string text;
        if (!in.Text(&text)) return false;
        UINT itemFlags = flags & ~static_cast<UINT>(MF_END);
        if (popup) {
            HMENU sub = NewMenu();
            // `sub` is not attached to `into` yet, so a failure must destroy it here. Popups
            // already attached go when MenuFromTemplate destroys the root.
            if (!ReadLevel(in, sub, depth + 1)) {
                Destroy(sub.value, 0);
                return false;
            }
            Insert(into, -1, itemFlags, sub.value, text.c_str());
        } else if (id == 0 && text.empty() && !(flags & ~MF_END)) {
            Insert(into, -1, MF_SEPARATOR, 0, nullptr);  // MENUITEM SEPARATOR
        } else {
            Insert(into, -1, itemFlags, id, text.c_str());
        }
        // These are the flags of this level's item, so a popup marked MF_END closes the level only
        // after its own items have been read.
        if (flags & MF_END) return true;
    }
}

}  // namespace

HMENU MenuFromTemplate(const uint8_t* data, size_t size) {
    TemplateReader in(data, size);
    uint16_t version = 0, headerSize = 0;
    if (!in.Word(&version) || !in.Word(&headerSize) || version != 0) {
        SetLastError(ERROR_INVALID_DATA);
        return HMENU();
    }
    // `headerSize` counts bytes, skipped a word at a time: 4 skips two words, and 3 skips two as
    // well.
    for (uint16_t skip = 0; skip < headerSize; skip += 2) {
        uint16_t ignored = 0;
        if (!in.Word(&ignored)) {
            SetLastError(ERROR_INVALID_DATA);
            return HMENU();
        }
    }
    HMENU menu = NewMenu();
    if (!ReadLevel(in, menu, 0)) {
        Destroy(menu.value, 0);
        SetLastError(ERROR_INVALID_DATA);
        return HMENU();
    }
    return menu;
}

}  // namespace ce

using namespace ce;

HMENU CreateMenu() {
    return NewMenu();
}

HMENU CreatePopupMenu() {
    return NewMenu();
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    uint32_t error = 0;
    ResourceBytes bytes = FindModuleResource(instance.value, name, RT_MENU, &error);
    if (!bytes.data) {
        SetLastError(error);
        return HMENU();
    }
    return MenuFromTemplate(bytes.data, bytes.size);
}

BOOL DestroyMenu(HMENU menu) {
    if (!Lookup(menu)) return FALSE;
    Destroy(menu.value, 0);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return FindMenu(menu) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    return Insert(menu, -1, flags, idOrPopup, text) ? TRUE : FALSE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    auto m = Lookup(menu);
    if (!m) return FALSE;
    int at = -1;
    if (flags & MF_BYPOSITION) {
        at = static_cast<int>(position);
    } else {
        std::shared_ptr<Menu> holder;
        int found = Locate(m, position, flags, &holder);
        // The command may turn up inside a popup, where its index means nothing for `m`. Then, or
        // when it is not found, `at` stays -1 and the item is appended.
        if (found >= 0 && holder == m) at = found;
    }
    return Insert(menu, at, flags & ~static_cast<UINT>(MF_BYPOSITION), idOrPopup, text) ? TRUE : FALSE;
}

static BOOL Take(HMENU menu, UINT position, UINT flags, bool destroyPopup) {
    std::shared_ptr<Menu> holder;
    int at = Locate(Lookup(menu), position, flags, &holder);
    if (at < 0) return FALSE;
    uint32_t popup = 0;
    {
        std::lock_guard lock(holder->mutex);
        // Locate looked at a copy and let the lock go, so the menu may have shrunk since.
        if (at >= static_cast<int>(holder->items.size())) return FALSE;
        popup = holder->items[at].popup;
        holder->items.erase(holder->items.begin() + at);
    }
    // The holder's lock is released by now, as Destroy locks menus in turn. RemoveMenu skips this
    // step and leaves the popup's handle open.
    if (destroyPopup && popup) Destroy(popup, 0);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return Take(menu, position, flags, false);
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return Take(menu, position, flags, true);
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    std::shared_ptr<Menu> holder;
    int at = Locate(Lookup(menu), item, flags, &holder);
    if (at < 0) return 0xFFFFFFFFu;
    std::lock_guard lock(holder->mutex);
    UINT& f = holder->items[at].flags;
    // The old bits are the return value: enabling a grayed item returns MF_GRAYED, and 0 means it
    // was enabled already. Neither can be confused with the 0xFFFFFFFF of a missing item.
    UINT old = f & (MF_GRAYED | MF_DISABLED);
    f = (f & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    std::shared_ptr<Menu> holder;
    int at = Locate(Lookup(menu), item, flags, &holder);
    if (at < 0) return 0xFFFFFFFFu;
    std::lock_guard lock(holder->mutex);
    UINT& f = holder->items[at].flags;
    DWORD old = f & MF_CHECKED;
    f = (f & ~static_cast<UINT>(MF_CHECKED)) | (flags & MF_CHECKED);
    return old;
}

HMENU GetSubMenu(HMENU menu, int position) {
    auto m = Lookup(menu);
    if (!m || position < 0) return HMENU();
    std::lock_guard lock(m->mutex);
    if (position >= static_cast<int>(m->items.size()) || !m->items[position].IsPopup()) return HMENU();
    return HMENU(m->items[position].popup);
}

int GetMenuItemCount(HMENU menu) {
    auto m = Lookup(menu);
    if (!m) return -1;
    std::lock_guard lock(m->mutex);
    return static_cast<int>(m->items.size());
}
