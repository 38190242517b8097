// Mouse reports with any settings: every binding, speed and text the settings can hold, and
// any report words. The pointer stays on the screen and the translation never fails.
#include <cstring>

#include "app/pointer_state.h"
#include "app/report.h"
#include "app/settings.h"
#include "tests/fuzz/device_harness.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ce::Device& device = fuzz::TheDevice();
    fuzz::Input in(data, size);
    PointerState = PointerStateRecord{};
    PointerState.screenWidth = 240;
    PointerState.screenHeight = 320;
    std::memset(SettingsTable, 0, sizeof(SettingsTable));
    for (int slot = 1; slot < kSettingSlots; ++slot) {
        uint8_t how = in.Byte();
        // Mostly values near the defaults and the known codes, sometimes any 32 bits.
        SettingsTable[slot].NumVal = how & 0x80 ? static_cast<LONG>(in.U32()) : DefaultSettingValue(slot) + (how & 0x0F) - 4;
    }
    // Programs a binding launches: names that lead nowhere on this device.
    std::memcpy(SettingsTable[1].Param, u"\\nowhere\\x.exe", 30);
    for (int step = 0; step < 64 && in.Left() >= 8; ++step) {
        WPARAM first = in.U32();
        LPARAM second = static_cast<LPARAM>(static_cast<int32_t>(in.U32()));
        TranslateReport(&PointerState, first, second);
        // The upper bound is the width or height itself.
        fuzz::Require(PointerState.x >= 0 && PointerState.x <= PointerState.screenWidth && PointerState.y >= 0 &&
                          PointerState.y <= PointerState.screenHeight,
                      "the pointer stays on the screen");
    }
    device.TraceLog().Clear();
    return 0;
}
