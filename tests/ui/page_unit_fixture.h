// The page built by its own operations in a main window of the test's thread, on a device
// with a paired mouse; the program's globals are reset around each test.
#pragma once

#include <windows.h>

#include "app/app_path.h"
#include "app/pointer_state.h"
#include "app/scale.h"
#include "app/settings.h"
#include "link/link.h"
#include "platform/probe/bluetooth_probe.h"
#include "tests/support/device_fixture.h"
#include "ui/config_page.h"
#include "ui/main_window.h"

namespace ui_test {

class PageUnitTest : public ce::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ce::probe::bt::SetRadioMode(1);
        ce::probe::bt::PairMouse();
        ce::probe::bt::InstallHidDriver();
        PointerState = PointerStateRecord();
        PointerState.screenWidth = 240;
        PointerState.screenHeight = 320;
        UpdateScaleFactors(240, 320);
        for (int slot = 0; slot < kSettingSlots; ++slot) SettingsTable[slot] = SettingRecord();
        selectedButton = 0;
        wcscpy(AppDirectory, u"\\Program Files\\Wanderpad\\");
        WNDCLASSW wc{};
        wc.lpfnWndProc = Main;
        wc.lpszClassName = u"HALVERN.Wanderpad";
        ASSERT_TRUE(RegisterClassW(&wc));
        MyInterface = MyInterfaceRecord();
        UseMyInterface(&MyInterface);
        MyInterface.window = CreateWindowExW(0, u"HALVERN.Wanderpad", u"Wanderpad", WS_SYSMENU, CW_USEDEFAULT,
                                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                             nullptr, nullptr);
        ASSERT_TRUE(MyInterface.window);
        ASSERT_EQ(BuildConfigurationPage(&MyInterface), 1);
        ASSERT_TRUE(startButton && stopButton);
    }
    void TearDown() override {
        DestroyWindow(MyInterface.window);
        PumpUntilIdle();
        PointerState = PointerStateRecord();
        startButton = stopButton = nullptr;
        buttonList = cursorList = actionList = speedList = nullptr;
        mainWindow = nullptr;
        InterlockedExchange(&watchdogExit, 0);
        DeviceTest::TearDown();
    }
    static void PumpUntilIdle() {
        for (int i = 0; i < 20; ++i) {
            ce::testing::PumpMessages();
            ce::probe::RunFor(10);
        }
    }
    // What the list sends its parent when the user ends a choice on `entry`.
    static void ChooseEntry(HWND list, int id, int entry) {
        SendMessageW(list, CB_SETCURSEL, entry, 0);
        SendMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), static_cast<LPARAM>(list.value));
    }
};

}  // namespace ui_test
