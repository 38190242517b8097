// The WINDOWPOS a window hears after a z-order change names the window it now sits behind,
// whatever special value (HWND_TOP, HWND_BOTTOM) it was moved with.
#include "tests/gwes/gwes_fixture.h"

namespace {

using gwes_test::GwesTest;
using gwes_test::Log;

TEST_F(GwesTest, AWindowSentToTheBottomHearsTheWindowItIsBehind) {
    HWND desktop = GetDesktopWindow();
    ASSERT_TRUE(desktop);
    HWND back = Make(WS_VISIBLE, u"Back");
    HWND front = Make(WS_VISIBLE, u"Front");
    Pump();
    struct Case {
        const char* what;
        HWND window;
        HWND insertAfter;
        HWND heard;
    };
    const Case cases[] = {
        // Below everything: behind the desktop, which is the last window before it.
        {"to the bottom", front, HWND_BOTTOM, desktop},
        {"behind a sibling", back, front, front},
        {"to the top", front, HWND_TOP, HWND()},
    };
    for (const Case& c : cases) {
        Log().Clear();
        ASSERT_TRUE(SetWindowPos(c.window, c.insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
        auto changed = Log().Named(WM_WINDOWPOSCHANGED, c.window);
        ASSERT_EQ(changed.size(), 1u) << c.what;
        HWND heard = changed[0].pos.hwndInsertAfter;
        if (c.heard) {
            EXPECT_EQ(heard, c.heard) << c.what;
        } else {
            // At the top of its band: only topmost windows (the taskbar, if any) are in front.
            EXPECT_TRUE(!heard || (GetWindowLongW(heard, GWL_EXSTYLE) & WS_EX_TOPMOST)) << c.what;
        }
        WCHAR title[100];
        if (c.heard == desktop) {
            GetWindowTextW(heard, title, 100);
            EXPECT_EQ(std::u16string(title), u"Desktop");
        }
    }
}

}  // namespace
