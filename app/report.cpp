/*
 * Turns one packed mouse report into injected mouse input. TranslateReport unpacks the wheel and
 * motion bytes, moves the stored position, and has DispatchBinding look up what the pressed button
 * and the wheel are bound to. DispatchBinding either performs the action at once or records it in
 * two outputs, mouse_event flags and a sequence number, which TranslateReport plays after both
 * lookups. The cursor is drawn last, once the input has been sent. The sleeps between press and
 * release hold up the calling thread.
 */
#include "app/report.h"

#include "app/actions.h"
#include "app/settings.h"
#include "link/cursor.h"

struct SpeedFactor {
    int multiplier;
    int divisor;
};

// Indexed by the speed slot's NumVal and kept in the order of SpeedLabels; whole-number ratios
// avoid floating point. Entry 3 is 1/1, the fallback in SpeedFor, so it has to stay in that place.
static const SpeedFactor kSpeedTable[11] = {{1, 10}, {1, 5}, {1, 2}, {1, 1}, {2, 1}, {3, 1},
                                            {4, 1},  {5, 1}, {6, 1}, {7, 1}, {8, 1}};

// An index outside the table (only reachable by editing the registry) moves at 1X rather
// than reversing or multiplying the motion.
static SpeedFactor SpeedFor(LONG index) {
    if (index < 0 || index > 10) return kSpeedTable[3];
    return kSpeedTable[index];
}

static LONG Clamp(LONG value, LONG high) {
    if (value < 0) return 0;
    if (value > high) return high;
    return value;
}

// A screen of no size maps every point to 0 instead of dividing by zero.
static DWORD Absolute(LONG position, LONG extent) {
    if (extent <= 0) return 0;
    // Maps 0..extent to 0..65535, the range MOUSEEVENTF_ABSOLUTE expects: 120 on a 240-pixel
    // screen gives 32767. The product fits a LONG for positions up to 32768.
    return (DWORD)(position * 65535 / extent);
}

// Both outputs may already hold the result of an earlier call for the same report: a click adds
// its flag and cancels the sequence, a double click clears the flags, and a scroll keeps them.
// Actions that run at once leave both alone.
void DispatchBinding(int slot, DWORD& bindingFlags, int& sequence) {
    LONG action = SettingsTable[slot].NumVal;
    switch (action) {
        case ACTION_LEFT_CLICK:
            bindingFlags |= MOUSEEVENTF_LEFTDOWN;
            sequence = SEQUENCE_NONE;
            break;
        case ACTION_MIDDLE_CLICK:
            bindingFlags |= MOUSEEVENTF_MIDDLEDOWN;
            sequence = SEQUENCE_NONE;
            break;
        case ACTION_RIGHT_CLICK:
            bindingFlags |= MOUSEEVENTF_RIGHTDOWN;
            sequence = SEQUENCE_NONE;
            break;
        case ACTION_DOUBLE_CLICK:
            bindingFlags = 0;
            sequence = SEQUENCE_DOUBLE_CLICK;
            break;
        case ACTION_SCROLL_UP:
            sequence = SEQUENCE_SCROLL_UP;
            break;
        case ACTION_SCROLL_DOWN:
            sequence = SEQUENCE_SCROLL_DOWN;
            break;
        case ACTION_SCROLL_LEFT:
            TapKey(VK_LEFT);
            break;
        case ACTION_SCROLL_RIGHT:
            TapKey(VK_RIGHT);
            break;
        case ACTION_TAP_AND_HOLD:
            sequence = SEQUENCE_TAP_AND_HOLD;
            break;
        case ACTION_OPEN_PROGRAM:
            LaunchProgram(SettingsTable[slot].Param, SettingsTable[slot].Param2);
            break;
        case ACTION_OPEN_APPLET:
            LaunchProgram(TEXT("\\windows\\ctlpnl.exe"), SettingsTable[slot].Param);
            break;
        case ACTION_CLOSE_TASK:
            CloseTask();
            break;
        case ACTION_RESET_DEVICE:
            ResetDevice();
            break;
        case ACTION_SUSPEND:
            TapKey(VK_OFF);
            break;
        case ACTION_ROTATE_SCREEN:
            RotateScreen();
            break;
        case ACTION_SHOW_DESKTOP:
            ShowDesktop();
            break;
        case ACTION_SWITCH_TASK:
            SwitchTask();
            break;
        default:
            break;  // a slot bound to nothing
    }
}

static void EmitClick(DWORD absX, DWORD absY, DWORD holdMs) {
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN, absX, absY, 0, 0);
    Sleep(holdMs);
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, absX, absY, 0, 0);
}

void TranslateReport(PointerStateRecord* state, WPARAM first, LPARAM second) {
    // Byte 0 is the wheel, byte 2 is dx and byte 3 is dy, each signed: 0xFB reads as -5. Byte 1 is
    // not used.
    int wheel = (signed char)(first & 0xFF);
    int dx = (signed char)((first >> 16) & 0xFF);
    int dy = (signed char)((first >> 24) & 0xFF);
    DWORD buttons = (DWORD)second;

    SpeedFactor speed = SpeedFor(SettingsTable[SLOT_SPEED].NumVal);
    // The watchdog's redraw reads the position; it changes only under the cursor's lock.
    LockCursor();
    // The division drops the fraction towards zero: a dx of -7 at 1/2 speed moves -3.
    state->x = Clamp(state->x + dx * speed.multiplier / speed.divisor, state->screenWidth);
    state->y = Clamp(state->y + dy * speed.multiplier / speed.divisor, state->screenHeight);
    UnlockCursor();
    DWORD absX = Absolute(state->x, state->screenWidth);
    DWORD absY = Absolute(state->y, state->screenHeight);

    DWORD moveFlags = (dx != 0 || dy != 0) ? MOUSEEVENTF_MOVE : 0;
    DWORD bindingFlags = 0;
    int sequence = SEQUENCE_NONE;

    // One button is looked up per report, left before right before middle. Without a press, the
    // report's own flags pass through unchanged.
    if (buttons & MOUSEEVENTF_LEFTDOWN)
        DispatchBinding(SLOT_LEFT_BUTTON, bindingFlags, sequence);
    else if (buttons & MOUSEEVENTF_RIGHTDOWN)
        DispatchBinding(SLOT_RIGHT_BUTTON, bindingFlags, sequence);
    else if (buttons & MOUSEEVENTF_MIDDLEDOWN)
        DispatchBinding(SLOT_MIDDLE_BUTTON, bindingFlags, sequence);
    else
        moveFlags |= buttons;

    if (wheel > 0)
        DispatchBinding(SLOT_WHEEL_UP, bindingFlags, sequence);
    else if (wheel < 0)
        DispatchBinding(SLOT_WHEEL_DOWN, bindingFlags, sequence);

    int notches = wheel < 0 ? -wheel : wheel;
    // With the wheel at 0, a button bound to scrolling still scrolls one notch. Direction comes
    // from the sequence, not the wheel's sign: three notches give 3 * 120 = 360, negated for
    // scrolling down.
    if (notches == 0) notches = 1;
    switch (sequence) {
        case SEQUENCE_DOUBLE_CLICK:
            EmitClick(absX, absY, 50);
            Sleep(100);
            EmitClick(absX, absY, 50);
            break;
        case SEQUENCE_SCROLL_UP:
        case SEQUENCE_SCROLL_DOWN: {
            LONG amount = notches * WHEEL_DELTA;
            if (sequence == SEQUENCE_SCROLL_DOWN) amount = -amount;
            mouse_event(moveFlags | bindingFlags | MOUSEEVENTF_WHEEL | MOUSEEVENTF_ABSOLUTE, absX, absY,
                        (DWORD)amount, 0);
            break;
        }
        case SEQUENCE_TAP_AND_HOLD:
            EmitClick(absX, absY, 1000);
            break;
        default:
            mouse_event(moveFlags | bindingFlags | MOUSEEVENTF_ABSOLUTE, absX, absY, (DWORD)wheel, 0);
            break;
    }

    DrawCursor(state);
}
