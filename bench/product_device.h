// A booted device with the tray program's module installed and its cursor strip loaded the
// way the program loads it, for benchmarks of the product's own drawing and report path.
#pragma once

#include <windows.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/pointer_state.h"
#include "app/scale.h"
#include "app/settings.h"
#include "platform/filesys/object_store.h"
#include "platform/kernel/device.h"
#include "platform/probe/probe.h"
#include "platform/probe/screen_probe.h"
#include "platform/programs/shell32.h"

namespace bench {

constexpr int kCursorStrip = 129;  // the program's bitmap resource of cursor cells

class ProductDevice {
public:
    ProductDevice(int screenWidth, int screenHeight) {
        ce::DeviceConfig config;
        config.screenWidth = screenWidth;
        config.screenHeight = screenHeight;
        device_ = std::make_unique<ce::Device>(config);
        // The desktop paints the screen once the shell is up; the cursor moves over it.
        ce::probe::RunUntil(
            [&] { return ce::probe::ScreenPixel(screenWidth - 1, screenHeight - 1) == ce::kDesktopColour; },
            5000);
        std::ifstream in(std::filesystem::path(WANDERPAD_MODULE_DIR) / "TarnbitTray.exe", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const char16_t* path = u"\\Program Files\\Wanderpad\\TarnbitTray.exe";
        if (!bytes.empty() && device_->Store().PutFile(path, bytes)) module_ = LoadLibraryW(path);

        memset(&PointerState, 0, sizeof(PointerState));
        PointerState.screenWidth = screenWidth;
        PointerState.screenHeight = screenHeight;
        if (module_) PointerState.cursorStrip = LoadBitmapW(module_, MAKEINTRESOURCE(kCursorStrip));
        UpdateScaleFactors(screenWidth, screenHeight);
        for (int slot = 1; slot <= 9; ++slot) SettingsTable[slot].NumVal = DefaultSettingValue(slot);
        SettingsTable[SLOT_SPEED].NumVal = 3;
        SettingsTable[SLOT_CURSOR].NumVal = 0;
    }
    ~ProductDevice() {
        if (PointerState.saveDC) {
            SelectObject(PointerState.saveDC, PointerState.saveOldBitmap);
            DeleteDC(PointerState.saveDC);
            DeleteObject(PointerState.saveBitmap);
        }
        if (PointerState.cursorStrip) DeleteObject(PointerState.cursorStrip);
        memset(&PointerState, 0, sizeof(PointerState));
        if (module_) FreeLibrary(module_);
    }
    ProductDevice(const ProductDevice&) = delete;
    ProductDevice& operator=(const ProductDevice&) = delete;

    // Empty when the module or its strip could not be loaded.
    bool Ready() const { return PointerState.cursorStrip != NULL; }
    ce::Device& Device() { return *device_; }

private:
    std::unique_ptr<ce::Device> device_;
    HMODULE module_ = NULL;
};

}  // namespace bench
