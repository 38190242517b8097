/*
 * Looks at the Settings window from outside, finding it by class and title on each call. Listing
 * sends a message per entry and waits for the answers, while opening posts a command and returns
 * at once.
 */
#include "platform/programs/ctlpnl_probe.h"

#include <windows.h>

#include "platform/gdi/icon.h"
#include "platform/kernel/device.h"
#include "platform/programs/ctlpnl.h"

namespace ce::probe {

std::vector<ControlPanelEntry> ControlPanelEntries() {
    std::vector<ControlPanelEntry> entries;
    HWND settings = FindWindowW(kSettingsClass, kSettingsTitle);
    if (!settings) return entries;
    // Entries are asked for by number from 0 until the window answers 0, which marks the end of
    // the list.
    for (WPARAM i = 0;; ++i) {
        ControlPanelEntry entry;
        if (!SendMessageW(settings, ctlpnl::kDescribeEntry, i, reinterpret_cast<LPARAM>(&entry))) break;
        entry.iconValid = entry.icon != 0 && Device::Current().Handles().Get<Icon>(entry.icon) != nullptr;
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool OpenControlPanelEntry(const std::u16string& name) {
    HWND settings = FindWindowW(kSettingsClass, kSettingsTitle);
    if (!settings) return false;
    for (HWND child = GetWindow(settings, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR text[64];
        int n = GetWindowTextW(child, text, 64);
        if (std::u16string(text, n) != name) continue;
        int id = GetDlgCtrlID(child);
        // A matching caption is not enough: children with ids below the entry range are passed
        // over.
        if (id < ctlpnl::kFirstEntryId) continue;
        return PostMessageW(settings, WM_COMMAND, MAKEWPARAM(id, 0), static_cast<LPARAM>(child.value)) !=
               FALSE;
    }
    return false;
}

}  // namespace ce::probe
