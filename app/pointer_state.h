// The pointer engine's record, shared by report translation, link start and stop, and the
// cursor overlay.
#pragma once

#include <windows.h>

struct PointerStateRecord {
    LONG running;  // pointer service is on; read and written through the Interlocked calls
    HDC saveDC;
    HDC screenDC;
    HDC cursorDC;
    HBITMAP saveBitmap;
    HBITMAP saveOldBitmap;
    HBITMAP cursorOldBitmap;
    HBITMAP cursorStrip;
    LONG drawnX;
    LONG drawnY;
    LONG x;
    LONG y;
    LONG screenWidth;
    LONG screenHeight;
    COLORREF probeColor1;
    COLORREF probeColor2;
    LONG drawnScreenWidth;  // the screen size at the last drawing, 0 before the first
    LONG drawnScreenHeight;
};

extern PointerStateRecord PointerState;

// `running` is set and cleared by both threads and read by the pump.
inline BOOL IsServiceRunning(PointerStateRecord* state) {
    return InterlockedCompareExchange(&state->running, 0, 0) != 0;
}
inline void SetServiceRunning(PointerStateRecord* state, BOOL on) {
    InterlockedExchange(&state->running, on ? 1 : 0);
}
