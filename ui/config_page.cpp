// Building the page loads every setting; with auto-start set it starts pointer service.
#include "ui/config_page.h"

#include "app/debug_log.h"
#include "app/pointer_state.h"
#include "app/settings.h"
#include "link/link.h"

static void LoadSlotOrDefault(int slot, WCHAR* param, WCHAR* param2) {
    if (!LoadSetting(slot, &SettingsTable[slot], param, param2))
        SettingsTable[slot].NumVal = DefaultSettingValue(slot);
}

static void LoadNumberSlot(int slot) {
    WCHAR scratch[MAX_PATH];
    WCHAR scratch2[MAX_PATH];
    LoadSlotOrDefault(slot, scratch, scratch2);
}

int BuildConfigurationPage(MyInterfaceRecord*) {
    for (int slot = SLOT_LEFT_BUTTON; slot <= SLOT_WHEEL_DOWN; ++slot)
        LoadSlotOrDefault(slot, SettingsTable[slot].Param, SettingsTable[slot].Param2);
    LoadNumberSlot(SLOT_SPEED);
    LoadNumberSlot(SLOT_TRAY_ICON);
    LoadNumberSlot(SLOT_AUTO_START);
    LoadNumberSlot(SLOT_CURSOR);
    if (SettingsTable[SLOT_AUTO_START].NumVal != 0) {
        DebugLog(TEXT("Do autostart"));
        Start(&PointerState);
    }
    return 1;
}
