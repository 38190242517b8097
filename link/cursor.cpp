// The software cursor: the screen under the image is saved before painting and put back
// before the next painting, unless the window below has repainted it meanwhile.
#include "link/cursor.h"

#include "app/scale.h"
#include "app/settings.h"

static const int kCellWidth = 20;
static const int kCellHeight = 32;
static const int kCursorCount = 15;
static const COLORREF kTransparent = RGB(255, 0, 255);

// The main thread and the watchdog both draw; one drawing finishes before the next starts.
static CRITICAL_SECTION drawLock;
static int drawLockReady = (InitializeCriticalSection(&drawLock), 1);

void LockCursor() {
    EnterCriticalSection(&drawLock);
}
void UnlockCursor() {
    LeaveCriticalSection(&drawLock);
}

// An index outside the strip draws the first cursor, so the pointer never disappears.
static int CursorCell() {
    LONG index = SettingsTable[SLOT_CURSOR].NumVal;
    if (index < 0 || index >= kCursorCount) index = 0;
    return (int)index;
}

static void RestoreSavedArea(PointerStateRecord* state, int width, int height) {
    COLORREF probe1 = GetPixel(state->screenDC, state->drawnX + width - 3, state->drawnY + 3);
    COLORREF probe2 = GetPixel(state->screenDC, state->drawnX + 3, state->drawnY + height - 3);
    if (probe1 == state->probeColor1 || probe2 == state->probeColor2)
        BitBlt(state->screenDC, state->drawnX, state->drawnY, width, height, state->saveDC, 0, 0, SRCCOPY);
    SelectObject(state->saveDC, state->saveOldBitmap);
    DeleteDC(state->saveDC);
    DeleteObject(state->saveBitmap);
    state->saveDC = NULL;
}

static void SaveArea(PointerStateRecord* state, int width, int height) {
    state->saveBitmap = CreateCompatibleBitmap(state->screenDC, width, height);
    if (!state->saveBitmap) return;
    state->saveDC = CreateCompatibleDC(state->screenDC);
    state->saveOldBitmap = (HBITMAP)SelectObject(state->saveDC, state->saveBitmap);
    BitBlt(state->saveDC, 0, 0, width, height, state->screenDC, state->x, state->y, SRCCOPY);
    state->probeColor1 = GetPixel(state->screenDC, state->x + width - 3, state->y + 3);
    state->probeColor2 = GetPixel(state->screenDC, state->x + 3, state->y + height - 3);
}

static void PaintCursor(PointerStateRecord* state, int width, int height) {
    state->cursorDC = CreateCompatibleDC(state->screenDC);
    state->cursorOldBitmap = (HBITMAP)SelectObject(state->cursorDC, state->cursorStrip);
    TransparentImage(state->screenDC, state->x, state->y, width, height, state->cursorDC,
                     kCellWidth * CursorCell(), 0, kCellWidth, kCellHeight, kTransparent);
    SelectObject(state->cursorDC, state->cursorOldBitmap);
    DeleteDC(state->cursorDC);
    state->cursorDC = NULL;
}

void DrawCursor(PointerStateRecord* state) {
    EnterCriticalSection(&drawLock);
    if (state->drawnX == state->x && state->drawnY == state->y) {
        LeaveCriticalSection(&drawLock);
        return;
    }
    state->screenDC = GetDC(NULL);
    int width = DRAX(kCellWidth) / 2;
    int height = DRAY(kCellHeight) / 2;
    if (state->saveDC) RestoreSavedArea(state, width, height);
    SaveArea(state, width, height);
    PaintCursor(state, width, height);
    state->drawnX = state->x;
    state->drawnY = state->y;
    ReleaseDC(NULL, state->screenDC);
    state->screenDC = NULL;
    LeaveCriticalSection(&drawLock);
}
