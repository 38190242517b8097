// Opening and closing each picker many times, with a node expanded every time, leaves the
// program holding exactly what it held before: windows, drawing objects, image lists,
// libraries and directory searches.
#include <windows.h>
#include <commctrl.h>

#include "platform/probe/probe.h"
#include "tests/ui/picker_fixture.h"

namespace ui_test {
namespace {

#if defined(__SANITIZE_THREAD__)
constexpr int kRounds = 50;
#else
constexpr int kRounds = 500;
#endif

TEST_F(PickerTest, OpeningAndClosingEachPickerLeavesNothingBehind) {
    InstallApplet("gapcpl.cpl", u"gapcpl.cpl");
    ASSERT_TRUE(PutDeviceFile(u"\\Tools\\tool.exe", "program"));
    // The first opening of each picker, through the page as a user opens it.
    ASSERT_TRUE(OpenFromPage(kOpenApplet));
    TapCancel();
    ASSERT_TRUE(Reopen(kOpenProgram));
    TapCancel();
    auto before = ce::probe::LiveObjectsOf(pid_);
    HWND actions = Item(kActionList);
    for (int round = 0; round < 2 * kRounds; ++round) {
        const bool applet = round % 2 == 0;
        ids_ = applet ? kAppletPicker : kFilePicker;
        // Choosing the action again, as the page's list reports it.
        SendMessageW(actions, CB_SETCURSEL, applet ? kOpenApplet : kOpenProgram, 0);
        PostMessageW(Main(), WM_COMMAND, MAKEWPARAM(kActionList, CBN_SELENDOK), (LPARAM)(actions));
        ASSERT_TRUE(ce::probe::RunUntil([&] { return Picker() != HWND(); }, 2000)) << "round " << round;
        HWND picker = Picker();
        HTREEITEM first = Children(HTREEITEM()).front();
        SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, (LPARAM)(first));
        KeyTap(VK_RIGHT);
        ASSERT_FALSE(Children(first).empty()) << "round " << round;
        // Closed by either soft key's command, or from outside.
        switch (round % 3) {
            case 0:
                PostMessageW(picker, WM_COMMAND, 40001, 0);
                break;
            case 1:
                PostMessageW(picker, WM_CLOSE, 0, 0);
                break;
            default:
                SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, (LPARAM)(first));
                PostMessageW(picker, WM_COMMAND, 40000, 0);
                PostMessageW(picker, WM_COMMAND, 40001, 0);
                break;
        }
        ASSERT_TRUE(ce::probe::RunUntil([&] { return !IsWindow(picker); }, 2000)) << "round " << round;
    }
    Idle(100);
    auto after = ce::probe::LiveObjectsOf(pid_);
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.menus, before.menus);
    EXPECT_EQ(after.imageLists, before.imageLists);
    EXPECT_EQ(after.searches, before.searches);
    EXPECT_EQ(after.modules, before.modules);
    EXPECT_EQ(after.imageLists, 0u);
    EXPECT_EQ(after.searches, 0u);
    EXPECT_EQ(Slot(u"3"), std::nullopt);
    EXPECT_TRUE(IsWindowEnabled(Main()));
}

}  // namespace
}  // namespace ui_test
