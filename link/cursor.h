// The software cursor overlay.
#pragma once

#include "app/pointer_state.h"

void DrawCursor(PointerStateRecord* state);
