// Opening a picker: the modal run from the owner's disabling to the release of everything
// the opening made, and the results handed to the caller.
#include "pickers/picker.h"

#include <windows.h>
#include <commctrl.h>
#include <aygshell.h>
#include <string.h>

#include "pickers/picker_context.h"
#include "pickers/picker_window.h"

// Runs before OpenPicker stores anything in the record, because the memset wipes it. The results
// are emptied in both the context and the caller's buffers, so an opening that ends without a
// choice returns empty texts.
static void ResetPicker(PickerRecord* record, const WCHAR* filter, WCHAR* target, WCHAR* arguments) {
    memset(record, 0, sizeof *record);
    pickerContext.done = 0;
    pickerContext.acceptable = 0;
    pickerContext.targetText[0] = 0;
    pickerContext.argumentsText[0] = 0;
    target[0] = 0;
    arguments[0] = 0;
    // The zero fill supplies the terminator: wcsncpy writes at most 255 of the 256 units and adds
    // none itself when the filter is longer.
    memset(pickerContext.filterText, 0, sizeof pickerContext.filterText);
    wcsncpy(pickerContext.filterText, filter, 255);
}

// An empty text leaves the output as ResetPicker left it, which is empty.
static void CopyResult(WCHAR* output, const WCHAR* text) {
    if (!text[0]) return;
    wcsncpy(output, text, kPickerTextChars - 1);
    output[kPickerTextChars - 1] = 0;
}

static void OpenPicker(const PickerVariant* variant, PickerRecord* record, HINSTANCE instance, HWND owner,
                       const WCHAR* title, const WCHAR* filter, WCHAR* target, WCHAR* arguments,
                       const WCHAR* iconStripPath) {
    HCURSOR previous = NULL;
    if (variant->appletPicker) {
        previous = SetCursor(LoadCursorW(NULL, IDC_WAIT));
        // ShowCursor keeps a count, so this TRUE is matched by one FALSE on each branch below.
        ShowCursor(TRUE);
    }
    ResetPicker(record, filter, target, arguments);
    record->instance = instance;
    pickerContext.instance = instance;
    record->iconStrip = SHLoadImageFile(iconStripPath);
    record->owner = owner;
    // The picker window is created without a parent, so disabling the owner is what makes the
    // picker modal.
    EnableWindow(owner, FALSE);
    // Without a window nothing can be chosen: the opening ends at once, the owner enabled.
    if (CreatePickerWindow(record, variant, instance, SW_SHOWNORMAL, title)) {
        CreatePickerControls(record, variant);
        if (variant->appletPicker) {
            SetCursor(previous);
            ShowCursor(FALSE);
        }
        // Returns once `done` is set and the windows are destroyed. The results are therefore read
        // from the context, not from the edit controls.
        RunPickerLoop(record);
        CopyResult(arguments, pickerContext.argumentsText);
        CopyResult(target, pickerContext.targetText);
    } else {
        if (variant->appletPicker) {
            SetCursor(previous);
            ShowCursor(FALSE);
        }
        if (record->window) DestroyWindow(record->window);
        record->window = NULL;
        pickerContext.menuBar = NULL;
    }
    EnableWindow(owner, TRUE);
    SetForegroundWindow(owner);
    // The tree that used the image list and font is gone by now, and a tree view does not free
    // either of them.
    if (record->iconStrip) DeleteObject(record->iconStrip);
    record->iconStrip = NULL;
    if (record->imageList) ImageList_Destroy(record->imageList);
    record->imageList = NULL;
    if (pickerContext.treeFont) DeleteObject(pickerContext.treeFont);
    pickerContext.treeFont = NULL;
    // The two edit lines were children of the picker window and went with it, so just the handles
    // are cleared.
    pickerContext.targetLine = NULL;
    pickerContext.argumentsLine = NULL;
}

void BrowseApplet(PickerRecord* record, HINSTANCE instance, HWND owner, const WCHAR* title,
                  const WCHAR* /*ignored*/, const WCHAR* filter, WCHAR* target, WCHAR* arguments,
                  const WCHAR* iconStripPath) {
    OpenPicker(&appletPickerVariant, record, instance, owner, title, filter, target, arguments, iconStripPath);
}

void BrowseFile(PickerRecord* record, HINSTANCE instance, HWND owner, const WCHAR* title,
                const WCHAR* /*ignored*/, const WCHAR* filter, WCHAR* target, WCHAR* arguments,
                const WCHAR* iconStripPath) {
    OpenPicker(&filePickerVariant, record, instance, owner, title, filter, target, arguments, iconStripPath);
}
