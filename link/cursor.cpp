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

static void DropSavedArea(PointerStateRecord* state) {
    SelectObject(state->saveDC, state->saveOldBitmap);
    DeleteDC(state->saveDC);
    DeleteObject(state->saveBitmap);
    state->saveDC = NULL;
    state->saveBitmap = NULL;
}

// A probe point off the screen reads CLR_INVALID at both ends; it cannot vouch for the area.
static BOOL ProbeUnchanged(COLORREF now, COLORREF saved) {
    return now != CLR_INVALID && now == saved;
}

static void RestoreSavedArea(PointerStateRecord* state, int width, int height) {
    COLORREF probe1 = GetPixel(state->screenDC, state->drawnX + width - 3, state->drawnY + 3);
    COLORREF probe2 = GetPixel(state->screenDC, state->drawnX + 3, state->drawnY + height - 3);
    if (ProbeUnchanged(probe1, state->probeColor1) || ProbeUnchanged(probe2, state->probeColor2))
        BitBlt(state->screenDC, state->drawnX, state->drawnY, width, height, state->saveDC, 0, 0, SRCCOPY);
    DropSavedArea(state);
}

static void SaveArea(PointerStateRecord* state, int width, int height) {
    state->saveBitmap = CreateCompatibleBitmap(state->screenDC, width, height);
    if (!state->saveBitmap) return;
    state->saveDC = CreateCompatibleDC(state->screenDC);
    if (!state->saveDC) {
        DeleteObject(state->saveBitmap);
        state->saveBitmap = NULL;
        return;
    }
    state->saveOldBitmap = (HBITMAP)SelectObject(state->saveDC, state->saveBitmap);
    BitBlt(state->saveDC, 0, 0, width, height, state->screenDC, state->x, state->y, SRCCOPY);
    state->probeColor1 = GetPixel(state->screenDC, state->x + width - 3, state->y + 3);
    state->probeColor2 = GetPixel(state->screenDC, state->x + 3, state->y + height - 3);
}

static void PaintCursor(PointerStateRecord* state, int width, int height) {
    state->cursorDC = CreateCompatibleDC(state->screenDC);
    if (!state->cursorDC) return;
    state->cursorOldBitmap = (HBITMAP)SelectObject(state->cursorDC, state->cursorStrip);
    TransparentImage(state->screenDC, state->x, state->y, width, height, state->cursorDC,
                     kCellWidth * CursorCell(), 0, kCellWidth, kCellHeight, kTransparent);
    SelectObject(state->cursorDC, state->cursorOldBitmap);
    DeleteDC(state->cursorDC);
    state->cursorDC = NULL;
}

// A saved area belongs to the screen it was taken from: after a rotation it would paste a
// patch of the old layout, so it is dropped unrestored. The screen has been laid out again,
// so the old image is gone too; the cursor shows again once the pointer moves.
static void ForgetOtherScreen(PointerStateRecord* state) {
    if (state->drawnScreenWidth == state->screenWidth && state->drawnScreenHeight == state->screenHeight) return;
    if (state->drawnScreenWidth != 0 && state->saveDC) DropSavedArea(state);
    state->drawnScreenWidth = state->screenWidth;
    state->drawnScreenHeight = state->screenHeight;
}

void DrawCursor(PointerStateRecord* state) {
    EnterCriticalSection(&drawLock);
    ForgetOtherScreen(state);
    if (state->drawnX == state->x && state->drawnY == state->y) {
        LeaveCriticalSection(&drawLock);
        return;
    }
    state->screenDC = GetDC(NULL);
    if (!state->screenDC) {
        LeaveCriticalSection(&drawLock);
        return;
    }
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
