/*
 * Defines both picker functions without opening a window. Each passes its arguments to one helper,
 * which notes them in a shared script and fills the caller's buffers from it.
 */
#include "tests/ui/scripted_picker.h"

#include "pickers/picker.h"

namespace ui_test {

// One script lives for the whole test program, so texts and counts stay until a test resets them.
PickerScript& ScriptedPicker() {
    static PickerScript script;
    return script;
}

}  // namespace ui_test

namespace {

void Pick(bool applet, const WCHAR* title, const WCHAR* filter, WCHAR* target, WCHAR* arguments,
          const WCHAR* iconStrip) {
    auto& script = ui_test::ScriptedPicker();
    ++script.openings;
    script.applet = applet;
    script.title = title;
    script.filter = filter;
    script.iconStrip = iconStrip;
    target[0] = arguments[0] = 0;
    // copy() writes no terminator, so the next line adds it. Longer texts are cut to
    // kPickerTextChars - 1 characters.
    script.target.copy(target, kPickerTextChars - 1);
    target[std::min<size_t>(script.target.size(), kPickerTextChars - 1)] = 0;
    script.arguments.copy(arguments, kPickerTextChars - 1);
    arguments[std::min<size_t>(script.arguments.size(), kPickerTextChars - 1)] = 0;
}

}  // namespace

void BrowseApplet(PickerRecord*, HINSTANCE, HWND, const WCHAR* title, const WCHAR*, const WCHAR* filter,
                  WCHAR* target, WCHAR* arguments, const WCHAR* iconStripPath) {
    Pick(true, title, filter, target, arguments, iconStripPath);
}

void BrowseFile(PickerRecord*, HINSTANCE, HWND, const WCHAR* title, const WCHAR*, const WCHAR* filter,
                WCHAR* target, WCHAR* arguments, const WCHAR* iconStripPath) {
    Pick(false, title, filter, target, arguments, iconStripPath);
}
