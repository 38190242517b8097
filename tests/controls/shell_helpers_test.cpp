// The shell's helpers a top-level window calls from WM_ACTIVATE and WM_SETTINGCHANGE.
#include "tests/controls/controls_fixture.h"

namespace {

using controls_test::ControlsTest;

// Both calls share one info record: the WA_INACTIVE call writes the focused control into it, and
// the WA_ACTIVE call reads it back from there.
TEST_F(ControlsTest, ActivationGivesBackTheFocusTheWindowHadWhenItWasLeft) {
    SHACTIVATEINFO info{};
    info.cbSize = sizeof info;
    HWND first = Make(u"button", u"A", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 1, 10, 10, 50, 20);
    HWND second = Make(u"button", u"B", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 2, 10, 40, 50, 20);
    SetFocus(second);
    EXPECT_TRUE(SHHandleWMActivate(parent_, MAKEWPARAM(WA_INACTIVE, 0), 0, &info, 0));
    EXPECT_EQ(info.hwndLastFocus, second);
    EXPECT_EQ(info.fActive, 0u);
    // Focus moves to A in between, so finding it on B afterwards can only come from the activation
    // call.
    SetFocus(first);
    EXPECT_TRUE(SHHandleWMActivate(parent_, MAKEWPARAM(WA_ACTIVE, 0), 0, &info, 0));
    EXPECT_EQ(GetFocus(), second);
    EXPECT_EQ(info.fActive, 1u);
    // A control that went meanwhile is not given the focus.
    SHHandleWMActivate(parent_, MAKEWPARAM(WA_INACTIVE, 0), 0, &info, 0);
    // The record still holds B's handle from the inactive call above, so activation meets a window
    // that no longer exists and must leave the focus on A.
    DestroyWindow(second);
    SetFocus(first);
    SHHandleWMActivate(parent_, MAKEWPARAM(WA_ACTIVE, 0), 0, &info, 0);
    EXPECT_EQ(GetFocus(), first);
    // A cbSize that does not match the structure makes the call fail.
    SHACTIVATEINFO wrong{};
    wrong.cbSize = 8;
    EXPECT_FALSE(SHHandleWMActivate(parent_, MAKEWPARAM(WA_ACTIVE, 0), 0, &wrong, 0));
}

TEST_F(ControlsTest, ASettingChangeFitsAFullScreenWindowToTheTurnedScreen) {
    SHACTIVATEINFO info{};
    info.cbSize = sizeof info;
    RECT before{};
    GetWindowRect(parent_, &before);
    // Only the top edge is expected to outlast the turn; the other three come from the new screen.
    int top = before.top;
    DEVMODEW m{};
    m.dmSize = sizeof m;
    // dmFields limits the change to the orientation, so the zeroed size members are not taken as a
    // request.
    m.dmFields = DM_DISPLAYORIENTATION;
    m.dmDisplayOrientation = DMDO_90;
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &m, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_TRUE(SHHandleWMSettingChange(parent_, SETTINGCHANGE_RESET, 0, &info));
    RECT after{};
    GetWindowRect(parent_, &after);
    EXPECT_EQ(after.left, 0);
    EXPECT_EQ(after.top, top);
    EXPECT_EQ(after.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(after.bottom, GetSystemMetrics(SM_CYSCREEN));
    // A fixed width, independent of what GetSystemMetrics reports after the turn.
    EXPECT_EQ(after.right - after.left, 320);
    // Another change leaves it where it is.
    HWND small = CreateWindowExW(0, controls_test::kParentClass, u"Small", WS_VISIBLE, 20, 60, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    // Same message and record as before; only the window differs, and it keeps left 20 and width
    // 100.
    EXPECT_TRUE(SHHandleWMSettingChange(small, SETTINGCHANGE_RESET, 0, &info));
    RECT r{};
    GetWindowRect(small, &r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.right - r.left, 100);
    DestroyWindow(small);
}

}  // namespace
