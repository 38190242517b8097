// Pickers that give what a test scripted, standing in for the picker windows in the page's
// unit tests; they record how the page opened them.
#pragma once

#include <string>

namespace ui_test {

struct PickerScript {
    std::u16string target;     // what the user picks; empty: cancelled
    std::u16string arguments;
    // What the last opening was given.
    int openings = 0;
    bool applet = false;
    std::u16string title, filter, iconStrip;
};

PickerScript& ScriptedPicker();

}  // namespace ui_test
