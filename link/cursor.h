// The software cursor overlay.
#pragma once

#include "app/pointer_state.h"

void DrawCursor(PointerStateRecord* state);

// Drawings run on both threads and never overlap; the pointer position changes under the
// same lock, so a drawing sees it whole.
void LockCursor();
void UnlockCursor();
