/*
 * Defines the one shared pointer record, zeroed at start, so service begins off.
 */
#include "app/pointer_state.h"

PointerStateRecord PointerState;
