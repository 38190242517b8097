// What tests and the runner see of the control-panel host: the entries its Settings
// window shows, and opening one of them as a tap would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ce::probe {

struct ControlPanelEntry {
    std::u16string library;  // file name, as the store spells it
    int index = 0;           // the applet's number in its library
    std::u16string name;
    std::u16string info;
    uint32_t icon = 0;       // the HICON the applet gave
    bool iconValid = false;  // it names a live icon
};

// The entries of the running host's Settings window, in the order shown; empty when no
// Settings window exists.
std::vector<ControlPanelEntry> ControlPanelEntries();
// Opens the first entry named `name` (as a tap on it does, without waiting for the applet);
// false when the Settings window shows no such entry.
bool OpenControlPanelEntry(const std::u16string& name);

}  // namespace ce::probe
