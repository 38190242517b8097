// The pickers' windows are not built yet: each returns no choice, so the binding stays as it was.
#include "pickers/picker.h"

static void ChooseNothing(PickerRecord* record, HINSTANCE instance, HWND owner, WCHAR* target,
                          WCHAR* arguments) {
    *record = PickerRecord();
    record->instance = instance;
    record->owner = owner;
    target[0] = 0;
    arguments[0] = 0;
}

void BrowseApplet(PickerRecord* record, HINSTANCE instance, HWND owner, const WCHAR* /*title*/,
                  const WCHAR* /*ignored*/, const WCHAR* /*filter*/, WCHAR* target, WCHAR* arguments,
                  const WCHAR* /*iconStripPath*/) {
    ChooseNothing(record, instance, owner, target, arguments);
}

void BrowseFile(PickerRecord* record, HINSTANCE instance, HWND owner, const WCHAR* /*title*/,
                const WCHAR* /*ignored*/, const WCHAR* /*filter*/, WCHAR* target, WCHAR* arguments,
                const WCHAR* /*iconStripPath*/) {
    ChooseNothing(record, instance, owner, target, arguments);
}
