// Where the page's controls go: the layout of a 240 x 320 screen through the resolution
// factors, the Status group below the others in portrait and beside them in landscape
// (a square screen counts as landscape), and a rotation that moves it.
#include "tests/ui/ui_fixture.h"

namespace {

using namespace ui_test;

struct Screen {
    int width, height;
    bool landscape;
};

class LayoutTest : public UiTest, public ::testing::WithParamInterface<Screen> {
protected:
    ce::DeviceConfig Config() override {
        ce::DeviceConfig c;
        c.screenWidth = GetParam().width;
        c.screenHeight = GetParam().height;
        return c;
    }
    int FactorX() { return GetParam().width >= 480 ? 2 : 1; }
    int FactorY() { return GetParam().height >= 480 ? 2 : 1; }
    RECT Scaled(int x, int y, int w, int h) { return RECT{x * FactorX(), y * FactorY(), w * FactorX(), h * FactorY()}; }
};

void ExpectPlaced(const RECT& actual, const RECT& expected, const char* what) {
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what << " (width)";
    EXPECT_EQ(actual.bottom, expected.bottom) << what << " (height)";
}

TEST_P(LayoutTest, ControlsSitWhereTheLayoutPutsThem) {
    StartTray();
    ShowPage();
    // The first of the two groups that share id 1991.
    EXPECT_EQ(Text(1991), u"Configuration");
    ExpectPlaced(Placement(1991), Scaled(5, 5, 230, 65), "configuration group");
    struct Fixed {
        int id;
        RECT at;
        const char* what;
    } fixed[] = {
        {kShowTray, Scaled(10, 25, 200, 20), "tray checkbox"},
        {kAutoStart, Scaled(10, 45, 200, 20), "auto-start checkbox"},
        {805, Scaled(8, 100, 147, 20), "button label"},
        {808, Scaled(158, 140, 72, 20), "speed label"},
    };
    for (const Fixed& f : fixed) ExpectPlaced(Placement(f.id), f.at, f.what);
    // The lists keep their x, y and width; their height is the closed field's.
    struct List {
        int id, x, y, w;
    } lists[] = {{kButtonList, 9, 115, 147}, {kCursorList, 159, 115, 72}, {kActionList, 9, 155, 147}, {kSpeedList, 159, 155, 72}};
    for (const List& l : lists) {
        RECT at = Placement(l.id);
        EXPECT_EQ(at.left, l.x * FactorX()) << l.id;
        EXPECT_EQ(at.top, l.y * FactorY()) << l.id;
        EXPECT_EQ(at.right, l.w * FactorX()) << l.id;
    }
    if (GetParam().landscape) {
        ExpectPlaced(Placement(kStatusGroup), Scaled(240, 5, 75, 175), "status group");
        ExpectPlaced(Placement(kStart), Scaled(245, 25, 65, 20), "start");
        ExpectPlaced(Placement(kStop), Scaled(245, 50, 65, 20), "stop");
    } else {
        ExpectPlaced(Placement(kStatusGroup), Scaled(5, 185, 230, 75), "status group");
        ExpectPlaced(Placement(kStart), Scaled(10, 205, 63, 20), "start");
        ExpectPlaced(Placement(kStop), Scaled(10, 230, 63, 20), "stop");
    }
    // A tap on the Start button's place reaches it, where the screen shows it: a square screen
    // takes the landscape places, which lie just beyond its right edge (the menu still starts).
    if (ScreenRect(Item(kStart)).right > Width()) return;
    TapItem(kStart);
    EXPECT_EQ(Count("Start::"), Count("Start::error::") + Count("Start::dev") + Count("Start::drv") +
                                        Count("Start::cursor")) << "every Start line is Start's";
    EXPECT_GE(Count("retry: 25"), 1u) << "the tap started the service (Bluetooth is off)";
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(Screen{240, 320, false}, Screen{320, 240, true}, Screen{480, 640, false},
                                           Screen{640, 480, true}, Screen{240, 240, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(UiTest, ARotationMovesTheStatusGroupAndUpdatesTheScreenSize) {
    StartTray();
    ShowPage();
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_DISPLAYORIENTATION;
    mode.dmDisplayOrientation = DMDO_90;
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    ce::probe::RunFor(300);
    EXPECT_EQ(Count("Main::WM_SETTINGCHANGE::Screen size: 320x240"), 1u) << Log();
    RECT group = Placement(kStatusGroup);
    EXPECT_EQ(group.left, 240);
    EXPECT_EQ(group.top, 5);
    RECT start = Placement(kStart);
    EXPECT_EQ(start.left, 245);
    EXPECT_EQ(start.top, 25);
    mode.dmDisplayOrientation = DMDO_0;
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    ce::probe::RunFor(300);
    EXPECT_EQ(Count("Main::WM_SETTINGCHANGE::Screen size: 240x320"), 1u);
    EXPECT_EQ(Placement(kStatusGroup).top, 185);
}

}  // namespace
