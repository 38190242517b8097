// Report translation: one mouse report becomes one synthetic pointer input step.
#pragma once

#include <windows.h>

#include "app/pointer_state.h"

enum SyntheticSequence {
    SEQUENCE_NONE = 0,
    SEQUENCE_DOUBLE_CLICK = 1,
    SEQUENCE_SCROLL_UP = 2,
    SEQUENCE_SCROLL_DOWN = 3,
    SEQUENCE_TAP_AND_HOLD = 4,
};

void TranslateReport(PointerStateRecord* state, WPARAM first, LPARAM second);
void DispatchBinding(int slot, DWORD& bindingFlags, int& sequence);
