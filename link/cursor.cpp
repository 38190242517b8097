// The cursor is painted once the device's drawing is there; until then a redraw only
// records where the pointer is.
#include "link/cursor.h"

void DrawCursor(PointerStateRecord* state) {
    state->drawnX = state->x;
    state->drawnY = state->y;
}
