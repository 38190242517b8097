// A combo box's record and its dropped-down list: a top-level window in front of everything
// that holds the stylus while it is open, so a tap anywhere else closes it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ce {

struct ComboEntry {
    std::u16string text;
    LPARAM data = 0;
};

struct ComboState {
    std::vector<ComboEntry> items;
    int cur = -1;           // the chosen entry, -1 for none
    int droppedHeight = 0;  // the height the box was given: field and list together
    HWND list{};            // the dropped-down list while it is open
    int hot = -1;           // the entry lit in the open list
    int top = 0;            // the first entry the list shows
    bool focused = false;
    bool tracking = false;  // the stylus went down on an entry of the open list
};

namespace combo {

int ItemHeight();
int FieldHeight();  // the closed box's height
int ButtonWidth();  // the arrow at the field's right, and the list's scroll bar

// Drops the list down (CBN_DROPDOWN first).
void Open(HWND combo, ComboState& state);
// Chooses entry `index` of the open list: CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP.
void Pick(HWND combo, ComboState& state, int index);
// Closes the open list without a choice: CBN_SELENDCANCEL, CBN_CLOSEUP.
void Cancel(HWND combo, ComboState& state);
void MoveHot(HWND combo, ComboState& state, int delta);
// Repaints the open list after its entries or selection changed.
void Refresh(ComboState& state);

}  // namespace combo

}  // namespace ce
