/*
 * Holds the settings table, the texts that name its values, and the registry code that reads or
 * writes one slot at a time. LoadSetting and SaveSetting both get their key from BuildSettingKey,
 * so a slot is read from where it was written. Neither touches SettingsTable by itself: the caller
 * passes in the record or value and the texts. Speeds and actions are stored as numbers that index
 * fixed tables, so reordering a table changes the meaning of settings already saved.
 */
#include "app/settings.h"

#include <stdio.h>
#include <string.h>

SettingRecord SettingsTable[kSettingSlots];

const ButtonNameTable ButtonNames = {
    5,
    {TEXT("Left Button"), TEXT("Middle Button"), TEXT("Right Button"), TEXT("Wheel Up"), TEXT("Wheel Down")},
};

// Entries follow ActionCode, so the row is the stored NumVal. A new action goes at the end, with
// the enum, this count and the array size in ActionNameTable raised together.
const ActionNameTable ActionNames = {
    17,
    {TEXT("Left Click"), TEXT("Middle Click"), TEXT("Right Click"), TEXT("Double Click"), TEXT("Scroll Up"),
     TEXT("Scroll Down"), TEXT("Scroll Left"), TEXT("Scroll Right"), TEXT("Tap and Hold"),
     TEXT("Open Program"), TEXT("Open Applet"), TEXT("Close Task"), TEXT("Reset Device"), TEXT("Suspend"),
     TEXT("Rotate Screen"), TEXT("Show Desktop"), TEXT("Switch Task")},
};

const WCHAR* const SpeedLabels[kSpeedLabelCount] = {TEXT("0.1X"), TEXT("0.2X"), TEXT("0.5X"), TEXT("1X"),
                                                    TEXT("2X"),   TEXT("3X"),   TEXT("4X"),   TEXT("5X"),
                                                    TEXT("6X"),   TEXT("7X"),   TEXT("8X")};

const WCHAR* const CursorNames[kCursorNameCount] = {
    TEXT("Blue"),    TEXT("Black"), TEXT("Red"),       TEXT("Small"),  TEXT("Big"),
    TEXT("Modern"),  TEXT("Hand"),  TEXT("Arrow"),     TEXT("Silver"), TEXT("Green"),
    TEXT("Small 2"), TEXT("Signs"), TEXT("Lightning"), TEXT("Smilie"), TEXT("Body")};

LONG DefaultSettingValue(int slot) {
    if (slot >= SLOT_LEFT_BUTTON && slot <= SLOT_WHEEL_DOWN) return slot - 1;
    // Index 2 is the 0.5X entry.
    if (slot == SLOT_SPEED) return 2;
    return 0;
}

// The key names of slots 7 and 8 are crossed against their meaning, as stored by earlier runs.
static void BuildSettingKey(int slot, WCHAR* key) {
    switch (slot) {
        case SLOT_SPEED:
            wcscpy(key, TEXT("\\Software\\Halvern\\Wanderpad\\Speed"));
            break;
        case SLOT_TRAY_ICON:
            wcscpy(key, TEXT("\\Software\\Halvern\\Wanderpad\\AutoStart"));
            break;
        case SLOT_AUTO_START:
            wcscpy(key, TEXT("\\Software\\Halvern\\Wanderpad\\ShowTray"));
            break;
        case SLOT_CURSOR:
            wcscpy(key, TEXT("\\Software\\Halvern\\Wanderpad\\Cursor"));
            break;
        default:
            _snwprintf(key, kSettingTextChars, TEXT("\\Software\\Halvern\\Wanderpad\\%d"), slot);
            break;
    }
}

// A text value that is missing, not REG_SZ or larger than 260 characters reads as empty.
static void QueryText(HKEY key, const WCHAR* name, WCHAR* out) {
    WCHAR text[MAX_PATH];
    memset(text, 0, sizeof(text));
    DWORD type = 0;
    DWORD size = sizeof(text);
    LONG result = RegQueryValueExW(key, name, NULL, &type, (LPBYTE)text, &size);
    if (result != ERROR_SUCCESS || type != REG_SZ || size > sizeof(text)) text[0] = 0;
    text[MAX_PATH - 1] = 0;
    // The local buffer holds 259 characters and a terminator, the output only 254, so a longer
    // value is cut here. wcsncpy writes no terminator when it cuts, hence the next line.
    wcsncpy(out, text, kSettingTextChars - 1);
    out[kSettingTextChars - 1] = 0;
}

// Returns 0 for a slot outside 1 to 9 or a key that cannot be opened, with the outputs untouched.
// Once the key is open it returns 1 even if values are unusable: such a text reads as empty and
// such a NumVal as -1. Both text buffers need room for kSettingTextChars characters.
int LoadSetting(int slot, SettingRecord* record, WCHAR* param, WCHAR* param2) {
    if (slot < 1 || slot > 9) return 0;
    WCHAR keyName[kSettingTextChars];
    BuildSettingKey(slot, keyName);
    HKEY key = NULL;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;

    QueryText(key, TEXT("Param"), param);
    QueryText(key, TEXT("Param2"), param2);

    DWORD number = 0;
    DWORD type = 0;
    DWORD size = sizeof(number);
    LONG result = RegQueryValueExW(key, TEXT("NumVal"), NULL, &type, (LPBYTE)&number, &size);
    if (result == ERROR_SUCCESS && type == REG_DWORD && size == 4)
        record->NumVal = (LONG)number;
    else
        record->NumVal = -1;

    RegCloseKey(key);
    return 1;
}

int SaveSetting(int slot, LONG value, const WCHAR* param, const WCHAR* param2) {
    if (slot < 1 || slot > 9) return 0;
    WCHAR keyName[kSettingTextChars];
    BuildSettingKey(slot, keyName);
    HKEY key = NULL;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, &disposition) !=
        ERROR_SUCCESS)
        return 0;
    // REG_SZ sizes are in bytes and count the terminator: "ab" is stored as (2 + 1) * 2 = 6 bytes.
    // Neither text may be null, since wcslen reads it.
    RegSetValueExW(key, TEXT("Param"), 0, REG_SZ, (const BYTE*)param,
                   (DWORD)((wcslen(param) + 1) * sizeof(WCHAR)));
    RegSetValueExW(key, TEXT("Param2"), 0, REG_SZ, (const BYTE*)param2,
                   (DWORD)((wcslen(param2) + 1) * sizeof(WCHAR)));
    // A negative value keeps its bits: -1 is stored as 0xFFFFFFFF, and LoadSetting casts it back.
    DWORD number = (DWORD)value;
    RegSetValueExW(key, TEXT("NumVal"), 0, REG_DWORD, (const BYTE*)&number, sizeof(number));
    RegCloseKey(key);
    return 1;
}
