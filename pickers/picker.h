// The applet and program pickers: modal full-screen windows that return a binding's target
// and its arguments.
#pragma once

#include <windows.h>

#include "pickers/picker_record.h"

const int kPickerTextChars = MAX_PATH;  // both outputs, at most 259 characters

// Each empties `target` and `arguments` (kPickerTextChars each) and fills them with the
// user's choice; `target` stays empty when the user made none.
void BrowseApplet(PickerRecord* record, HINSTANCE instance, HWND owner, const WCHAR* title,
                  const WCHAR* ignored, const WCHAR* filter, WCHAR* target, WCHAR* arguments,
                  const WCHAR* iconStripPath);
void BrowseFile(PickerRecord* record, HINSTANCE instance, HWND owner, const WCHAR* title,
                const WCHAR* ignored, const WCHAR* filter, WCHAR* target, WCHAR* arguments,
                const WCHAR* iconStripPath);
