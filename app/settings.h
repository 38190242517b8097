// The settings table, its registry store and the vocabulary that names its values.
#pragma once

#include <windows.h>

const int kSettingTextChars = 255;  // at most 254 characters and the terminator

struct SettingRecord {
    LONG NumVal;
    WCHAR Param[kSettingTextChars];
    WCHAR Param2[kSettingTextChars];
};
static_assert(sizeof(SettingRecord) <= 1024, "a setting record fits its 1024 bytes");

enum SettingSlot {
    SLOT_LEFT_BUTTON = 1,
    SLOT_MIDDLE_BUTTON = 2,
    SLOT_RIGHT_BUTTON = 3,
    SLOT_WHEEL_UP = 4,
    SLOT_WHEEL_DOWN = 5,
    SLOT_SPEED = 6,
    SLOT_TRAY_ICON = 7,   // stored under the key "AutoStart"
    SLOT_AUTO_START = 8,  // stored under the key "ShowTray"
    SLOT_CURSOR = 9,
};

enum ActionCode {
    ACTION_LEFT_CLICK = 0,
    ACTION_MIDDLE_CLICK = 1,
    ACTION_RIGHT_CLICK = 2,
    ACTION_DOUBLE_CLICK = 3,
    ACTION_SCROLL_UP = 4,
    ACTION_SCROLL_DOWN = 5,
    ACTION_SCROLL_LEFT = 6,
    ACTION_SCROLL_RIGHT = 7,
    ACTION_TAP_AND_HOLD = 8,
    ACTION_OPEN_PROGRAM = 9,
    ACTION_OPEN_APPLET = 10,
    ACTION_CLOSE_TASK = 11,
    ACTION_RESET_DEVICE = 12,
    ACTION_SUSPEND = 13,
    ACTION_ROTATE_SCREEN = 14,
    ACTION_SHOW_DESKTOP = 15,
    ACTION_SWITCH_TASK = 16,
};

const int kSettingSlots = 10;  // index 0 is never used
extern SettingRecord SettingsTable[kSettingSlots];

int LoadSetting(int slot, SettingRecord* record, WCHAR* param, WCHAR* param2);
int SaveSetting(int slot, LONG value, const WCHAR* param, const WCHAR* param2);
// The value a slot takes when its key cannot be opened.
LONG DefaultSettingValue(int slot);

struct ButtonNameTable {
    LONG count;
    WCHAR names[5][30];
};
struct ActionNameTable {
    LONG count;
    WCHAR names[17][20];
};
extern const ButtonNameTable ButtonNames;
extern const ActionNameTable ActionNames;

const int kSpeedLabelCount = 11;
const int kCursorNameCount = 15;
extern const WCHAR* const SpeedLabels[kSpeedLabelCount];
extern const WCHAR* const CursorNames[kCursorNameCount];
