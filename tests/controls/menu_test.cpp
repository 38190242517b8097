// Popup menus and the menu bar: what a tap on an item or a soft key sends the owner, where
// they show, and what the toolbar messages change.
#include "platform/probe/trace.h"
#include "tests/controls/controls_fixture.h"

namespace {

using controls_test::Commands;
using controls_test::ControlsTest;
using controls_test::Tapper;

// TrackPopupMenuEx does not return until the menu has closed, so a test has to arrange its taps in
// a Tapper beforehand. Afterwards it reads the outcome from two places: the WM_COMMANDs posted to
// the parent, and the "menu" events in the device's trace, which give position, items and chosen
// command.
class MenuTest : public ControlsTest {
protected:
    // The five entries a program's menu has: two commands of which one is grayed, a
    // separator and two more commands.
    static HMENU FiveEntries() {
        // The caller owns the menu and has to destroy it. The separator has the id 0, so it can
        // never be mistaken for a command.
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 773, u"&Start");
        AppendMenuW(menu, MF_STRING | MF_GRAYED, 774, u"&Stop");
        AppendMenuW(menu, MF_SEPARATOR, 0, u"-");
        AppendMenuW(menu, MF_STRING, 776, u"&Help");
        AppendMenuW(menu, MF_STRING, 777, u"&About");
        return menu;
    }
    // WM_COMMANDs waiting in the queue for the parent, taken out: their ids.
    std::vector<int> Posted() {
        // Takes only WM_COMMANDs for the parent and leaves other messages queued. It has to run
        // before the queue is pumped, as a dispatched command would no longer be there, and a
        // second call finds nothing left.
        std::vector<int> out;
        MSG msg;
        while (PeekMessageW(&msg, parent_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) out.push_back(LOWORD(msg.wParam));
        return out;
    }
    std::vector<ce::TraceEvent> MenuEvents() { return device().TraceLog().EventsNamed("menu"); }
    int ItemY(int bottom, int fromBottom) {
        // Items are 18 units high, the separator 7, inside a one-unit frame; measured from the
        // menu's bottom edge (it opens upwards).
        int s = Scale();
        // Listed from the top entry down, while `fromBottom` runs from 1 to 5 the other way, so
        // entry n from the bottom has the index 5 - n.
        const int heights[] = {18, 18, 7, 18, 18};
        int y = bottom - s;
        // For the fourth from the bottom, "&Stop", the loop passes indexes 4, 3 and 2, that is 18
        // + 18 + 7 = 43 units. With the frame and half of its own 18, the middle lies 53 units
        // above the bottom edge.
        for (int i = 4; i > 5 - fromBottom; --i) y -= heights[i] * s;  // the items below it
        return y - heights[5 - fromBottom] * s / 2;
    }
};

// `closes` tells whether the first tap ends the menu; if not, a second tap outside has to. `item`
// must be from 1 to 5 even when `outside` is set, since its position is worked out in either case.
struct TapCase {
    const char* what;
    int item;     // counted from the bottom: 1 "&About", 2 "&Help", 3 separator, 4 "&Stop", 5 "&Start"
    bool outside;
    std::vector<int> posted;
    bool closes;
};

class MenuTapTest : public MenuTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(MenuTapTest, ATapOnAnItemPostsItsCommandOnlyWhenItIsEnabled) {
    const TapCase& c = GetParam();
    HMENU menu = FiveEntries();
    // The anchor is the menu's lower left corner, 26 units above the bottom of the screen, and the
    // taps are worked out from it.
    int s = Scale(), x = 40 * s, y = Height() - 26 * s;
    std::vector<POINT> taps;
    POINT item{x + 20 * s, ItemY(y, c.item)};
    taps.push_back(c.outside ? POINT{Width() - 5, 40 * s} : item);
    if (!c.closes) taps.push_back(POINT{Width() - 5, 40 * s});  // then closed by a tap outside
    {
        Tapper tapper(taps, 100);
        // TRUE here means that the menu was shown and closed, not that something was chosen: the
        // grayed, separator and outside cases expect it as well. The choice shows in the posted
        // commands.
        EXPECT_TRUE(TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_BOTTOMALIGN, x, y, parent_, nullptr)) << c.what;
    }
    EXPECT_EQ(Posted(), c.posted) << c.what;
    auto events = MenuEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text("items"), "&Start|&Stop (grayed)|-|&Help|&About");
    // The trace gives 0 when the menu closed without a command, so it must agree with the queue in
    // both outcomes.
    EXPECT_EQ(events[0].Number("command"), c.posted.empty() ? 0 : c.posted[0]);
    EXPECT_FALSE(FindWindowW(u"PopupMenu", nullptr));
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
}

// The entry above the separator has a case of its own because its position depends on the
// separator being lower than the other rows.
INSTANTIATE_TEST_SUITE_P(Items, MenuTapTest,
                         ::testing::Values(TapCase{"enabled", 1, false, {777}, true},
                                           TapCase{"enabled, above the separator", 5, false, {773}, true},
                                           TapCase{"grayed", 4, false, {}, false},
                                           TapCase{"separator", 3, false, {}, false},
                                           TapCase{"outside", 1, true, {}, true}));

TEST_F(MenuTest, TheMenuOpensUpwardsFromThePointAndStaysOnTheScreen) {
    HMENU menu = FiveEntries();
    int s = Scale();
    struct Case {
        int x, y;
        UINT flags;
        bool bottomAt;  // the menu's bottom edge is at y (else its top)
    };
    const Case cases[] = {{40 * s, Height() - 26 * s, TPM_LEFTALIGN | TPM_BOTTOMALIGN, true},
                          {10 * s, 60 * s, TPM_LEFTALIGN | TPM_TOPALIGN, false}};
    for (const Case& c : cases) {
        // One tap in the top right corner, outside both menus, closes each of them, so the
        // position is the only thing that differs in the trace.
        Tapper tapper({POINT{Width() - 2, 2}}, 100);
        TrackPopupMenuEx(menu, c.flags, c.x, c.y, parent_, nullptr);
    }
    auto events = MenuEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Number("x"), 40 * s);
    // Four items of 18, the separator's 7 and two units of frame make 81 units. Aligned at the
    // bottom, the menu's top must lie that far above the given point; aligned at the top, it is
    // the point itself.
    int height = (4 * 18 + 7 + 2) * s;
    EXPECT_EQ(events[0].Number("y"), Height() - 26 * s - height);
    EXPECT_EQ(events[1].Number("y"), 60 * s);
    // Far right: pulled back onto the screen.
    {
        Tapper tapper({POINT{2, 2}}, 100);
        TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_BOTTOMALIGN, Width() - 2, Height() - 26 * s, parent_, nullptr);
    }
    auto last = MenuEvents().back();
    // The width depends on the text, so only bounds are checked: the menu begins on the screen,
    // and far enough left of the requested x to have room.
    EXPECT_GT(last.Number("x"), 0);
    EXPECT_LT(last.Number("x"), Width() - 60 * s);
    DestroyMenu(menu);
}

TEST_F(MenuTest, APopupItemOpensItsMenuAtItsSideAndTheInnerCommandIsPosted) {
    HMENU menu = CreatePopupMenu();
    HMENU inner = CreatePopupMenu();
    AppendMenuW(inner, MF_STRING, 900, u"Inner");
    AppendMenuW(menu, MF_STRING, 1, u"A");
    AppendMenuW(menu, MF_POPUP, inner.value, u"More");
    // The first tap's height is the frame's 1, the first row's 18 and half of the second row, 9.
    // The inner menu opens level with "More", so its only item lies below that row's top by
    // another frame unit and half a row.
    int s = Scale();
    {
        // "More" is the second row of a menu whose top-left corner is (10, 60); its menu
        // opens at the right edge, level with it.
        Tapper tapper({POINT{20 * s, 60 * s + s + 27 * s}, POINT{100 * s, 60 * s + s + 18 * s + s + 9 * s}}, 100);
        EXPECT_TRUE(TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_TOPALIGN, 10 * s, 60 * s, parent_, nullptr));
    }
    // Opening "More" must post nothing of its own: only the inner command is in the queue, and the
    // two menus together leave one trace event.
    EXPECT_EQ(Posted(), (std::vector<int>{900}));
    EXPECT_FALSE(FindWindowW(u"PopupMenu", nullptr));
    ASSERT_EQ(MenuEvents().size(), 1u);
    EXPECT_EQ(MenuEvents()[0].Number("command"), 900);
    // The inner menu was attached with MF_POPUP and goes with its parent, so it needs no call of
    // its own.
    DestroyMenu(menu);
}

TEST_F(MenuTest, ItemsAreChangedByCommandOrPosition) {
    HMENU menu = FiveEntries();
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    // The result is the state before the change: 774 was grayed, position 0 was enabled. An item
    // that does not exist gives 0xFFFFFFFF, which cannot be taken for a state.
    EXPECT_EQ(EnableMenuItem(menu, 774, MF_BYCOMMAND | MF_ENABLED), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(menu, 0, MF_BYPOSITION | MF_GRAYED), static_cast<UINT>(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(menu, 999, MF_BYCOMMAND | MF_GRAYED), 0xFFFFFFFFu);
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 900, u"Inner");
    EXPECT_TRUE(AppendMenuW(menu, MF_POPUP, sub.value, u"More"));
    EXPECT_EQ(GetSubMenu(menu, 5), sub);
    // 900 is an entry of the submenu, not of `menu`, so a search by command has to go down into
    // popups to find it.
    EXPECT_EQ(CheckMenuItem(menu, 900, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    // Position 2 is the separator, which can hardly be addressed by its id of 0. The popup had
    // raised the count to 6, so 5 remain.
    EXPECT_TRUE(DeleteMenu(menu, 2, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    auto live = ce::probe::LiveObjectsOf(GetCurrentProcessId());
    EXPECT_EQ(live.menus, 2u);
    EXPECT_TRUE(DestroyMenu(menu));  // its popups go with it
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_EQ(ce::probe::LiveObjectsOf(GetCurrentProcessId()).menus, 0u);
    EXPECT_FALSE(DestroyMenu(menu));
    // A destroyed menu must be refused at once. No Tapper is set up here, so nothing would close a
    // menu that did open.
    EXPECT_FALSE(TrackPopupMenuEx(menu, 0, 0, 0, parent_, nullptr));
}

// Takes its bars from definitions in menubar.dll, looked up by id in the loaded module. The
// fixture's parent owns the bar, so taps on its keys are reported there.
class MenuBarTest : public MenuTest {
protected:
    void SetUp() override {
        // The base comes first, as installing and loading the module need the device it has set
        // up.
        MenuTest::SetUp();
        InstallModule("menubar.dll", u"\\Windows\\menubar.dll");
        module_ = LoadLibraryW(u"menubar.dll");
        ASSERT_TRUE(module_);
    }
    HWND MakeBar(UINT id) {
        SHMENUBARINFO info{};
        info.cbSize = sizeof info;
        info.hwndParent = parent_;
        info.nToolBarId = id;
        info.hInstRes = module_;
        // Gives a null handle when the bar is refused, so a test can check for success and refusal
        // alike.
        if (!SHCreateMenuBar(&info)) return HWND();
        Pump();
        return info.hwndMB;
    }
    static TBBUTTON Key(int command, const WCHAR* text) {
        TBBUTTON b{};
        b.iBitmap = I_IMAGENONE;
        b.idCommand = command;
        b.fsState = TBSTATE_ENABLED;
        b.fsStyle = TBSTYLE_AUTOSIZE;
        // The field holds the pointer itself, so the text must still exist when the button is
        // inserted; the tests pass literals.
        b.iString = reinterpret_cast<INT_PTR>(text);
        return b;
    }
    static RECT KeyRect(HWND bar, int command) {
        RECT r{};
        // Finds the key by its command, not its position, so the result stays right after keys are
        // inserted or deleted. The rectangle is in the bar's own coordinates and stays empty if
        // the bar has no such key.
        SendMessageW(bar, TB_GETRECT, command, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    void TapKey(HWND bar, int command) {
        RECT r = KeyRect(bar, command);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // Taps are given in screen coordinates, so the middle of the key is converted first.
        ClientToScreen(bar, &p);
        Tap(p.x, p.y);
    }
    HMODULE module_{};
};

TEST_F(MenuBarTest, TheBarSitsAtTheBottomWithTheKeysOfItsDefinition) {
    HWND bar = MakeBar(102);
    ASSERT_TRUE(bar);
    EXPECT_EQ(SHFindMenuBar(parent_), bar);
    int s = Scale();
    RECT r{};
    GetWindowRect(bar, &r);
    EXPECT_EQ(r.bottom, Height());
    EXPECT_EQ(r.top, Height() - 26 * s);
    EXPECT_EQ(r.right - r.left, Width());
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 2);
    TapKey(bar, 40001);
    // Exactly one command with the notification code 0 must arrive, which also shows that a tap is
    // not reported twice.
    EXPECT_EQ(Codes(40001), (std::vector<int>{0}));
    RECT ok = KeyRect(bar, 40000), cancel = KeyRect(bar, 40001);
    EXPECT_EQ(ok.left, 0);
    // The second key starts where the first ends, with no gap between them.
    EXPECT_EQ(cancel.left, ok.right);
    EXPECT_EQ(ok.top, 0);  // the bar's own coordinates
    // "OK" is drawn in black on the bar.
    RECT screenOk = ok;
    MapWindowPoints(bar, HWND(), reinterpret_cast<POINT*>(&screenOk), 2);
    EXPECT_GT(CountColourIn(screenOk, RGB(0, 0, 0)), 10);
}

TEST_F(MenuBarTest, TheBarOfADisabledOwnerTakesNoTap) {
    HWND bar = MakeBar(102);
    ASSERT_TRUE(bar);
    // Disables the owner, not the bar: the bar has to follow its owner's state.
    EnableWindow(parent_, FALSE);
    Pump();
    TapKey(bar, 40001);
    EXPECT_TRUE(Codes(40001).empty());
    EnableWindow(parent_, TRUE);
    Pump();
    // The same tap works once the owner is enabled, so the silence before came from the disabled
    // state and not from a badly aimed tap. A single code also shows that the earlier tap was not
    // kept for later.
    TapKey(bar, 40001);
    EXPECT_EQ(Codes(40001), (std::vector<int>{0}));
}

TEST_F(MenuBarTest, AFullScreenOwnerMayHideTheInputPanelsButton) {
    HWND bar = MakeBar(102);
    ASSERT_TRUE(bar);
    int s = Scale();
    RECT r{};
    GetWindowRect(bar, &r);
    // A box 22 units wide and 15 high at the right end of the bar, kept clear of its edges so that
    // nothing but the button can put black into it.
    RECT sip{r.right - 28 * s, r.top + 6 * s, r.right - 6 * s, r.bottom - 5 * s};
    EXPECT_GT(CountColourIn(sip, RGB(0, 0, 0)), 10);  // the small keyboard at the right end
    EXPECT_TRUE(SHFullScreen(parent_, SHFS_HIDESIPBUTTON));
    Pump();
    EXPECT_EQ(CountColourIn(sip, RGB(0, 0, 0)), 0);
    EXPECT_TRUE(SHFullScreen(parent_, SHFS_SHOWSIPBUTTON));
    Pump();
    EXPECT_GT(CountColourIn(sip, RGB(0, 0, 0)), 10);
}

TEST_F(MenuBarTest, KeysAreReplacedByPositionAsAProgramSetsUpItsBar) {
    HWND bar = MakeBar(102);
    ASSERT_TRUE(bar);
    TBBUTTON hide = Key(768, u"Hide"), menu = Key(769, u"Menu");
    // Inserting at 0 and 1 pushes the two original keys to 2 and 3. They are removed from the
    // back, so the first deletion does not shift the second; deleting position 2 again then fails
    // because two keys are left.
    EXPECT_TRUE(SendMessageW(bar, TB_INSERTBUTTON, 0, reinterpret_cast<LPARAM>(&hide)));
    EXPECT_TRUE(SendMessageW(bar, TB_INSERTBUTTON, 1, reinterpret_cast<LPARAM>(&menu)));
    EXPECT_TRUE(SendMessageW(bar, TB_DELETEBUTTON, 3, 0));
    EXPECT_TRUE(SendMessageW(bar, TB_DELETEBUTTON, 2, 0));
    EXPECT_FALSE(SendMessageW(bar, TB_DELETEBUTTON, 2, 0));
    EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 2);
    RECT none{};
    // A key that was deleted can no longer be found by its command.
    EXPECT_FALSE(SendMessageW(bar, TB_GETRECT, 40000, reinterpret_cast<LPARAM>(&none)));
    RECT m = KeyRect(bar, 769);
    EXPECT_EQ(m.left, KeyRect(bar, 768).right);
    TapKey(bar, 768);
    TapKey(bar, 769);
    EXPECT_EQ(Codes(768), (std::vector<int>{0}));
    EXPECT_EQ(Codes(769), (std::vector<int>{0}));
    EXPECT_TRUE(Codes(40000).empty());
}

TEST_F(MenuBarTest, AKeyWithAPopupOpensItAboveTheKey) {
    HWND bar = MakeBar(103);
    ASSERT_TRUE(bar);
    RECT tools = KeyRect(bar, 41000);
    // Worked out before the popup opens, because the second tap is placed relative to the key.
    POINT p{(tools.left + tools.right) / 2, (tools.top + tools.bottom) / 2};
    ClientToScreen(bar, &p);
    int s = Scale();
    {
        // The popup's lowest item, "&Third", sits just above the bar.
        Tapper tapper({POINT{p.x + 10 * s, Height() - 26 * s - s - 9 * s}}, 100);
        // The Tapper already exists at this point, so its tap on "&Third" is ready when this one
        // opens the popup: a unit of frame and half a row above the bar.
        Tap(p.x, p.y);
    }
    Pump();
    // The queue has been pumped, so the command is looked for among those the parent received and
    // not with Posted.
    EXPECT_EQ(Codes(502), (std::vector<int>{0}));
    auto events = MenuEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text("items"), "&First|-|&Second (grayed)|&Third");
}

TEST_F(MenuBarTest, TheBarShowsAndHidesWithItsOwnerAndGoesWithIt) {
    HWND bar = MakeBar(102);
    ASSERT_TRUE(bar);
    ShowWindow(parent_, SW_HIDE);
    // Checked without pumping: the bar must follow ShowWindow on its owner within the call itself.
    EXPECT_FALSE(IsWindowVisible(bar));
    ShowWindow(parent_, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_EQ(GetWindow(bar, GW_HWNDNEXT), parent_);  // just in front of its owner
    // Destroying the owner must take the bar and the menus made for it, so no menu of the process
    // may remain.
    DestroyWindow(parent_);
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_EQ(ce::probe::LiveObjectsOf(GetCurrentProcessId()).menus, 0u);
}

TEST_F(MenuBarTest, AfterTheScreenTurnsTheBarLiesAlongTheNewBottom) {
    HWND bar = MakeBar(102);
    ASSERT_TRUE(bar);
    DEVMODEW m{};
    m.dmSize = sizeof m;
    m.dmFields = DM_DISPLAYORIENTATION;
    m.dmDisplayOrientation = DMDO_90;
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &m, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    // Lets the device run and then handles the messages, so the bar can move before it is
    // measured.
    ce::probe::RunFor(20);
    Pump();
    RECT r{};
    GetWindowRect(bar, &r);
    // Width() and Height() are read after the turn, so they describe the new screen. The
    // comparison with 320 units guards against passing when the screen did not turn.
    EXPECT_EQ(r.right - r.left, Width());
    EXPECT_EQ(r.bottom, Height());
    EXPECT_EQ(Width(), 320 * Scale());
}

TEST_F(MenuBarTest, BadRequestsMakeNoBar) {
    SHMENUBARINFO info{};
    // The record's real size is 36, so this one is refused although its other fields are the same
    // as for a bar that works.
    info.cbSize = 40;
    info.hwndParent = parent_;
    info.nToolBarId = 102;
    info.hInstRes = module_;
    EXPECT_FALSE(SHCreateMenuBar(&info));
    EXPECT_FALSE(MakeBar(999));  // no such definition
    EXPECT_FALSE(MakeBar(104));  // shorter than it says
    // No refused request may leave a bar attached to the parent.
    EXPECT_FALSE(SHFindMenuBar(parent_));
}

// Programs fill these records in themselves and pass their size, so a field added or widened would
// break them. hInstRes at 16 means that the four fields before it, a window handle among them,
// take 4 bytes each.
TEST(MenuBarRecords, TheRecordsKeepTheDevicesLayout) {
    EXPECT_EQ(sizeof(SHMENUBARINFO), 36u);
    EXPECT_EQ(sizeof(SHACTIVATEINFO), 12u);
    EXPECT_EQ(offsetof(SHMENUBARINFO, hInstRes), 16u);
    // This record has pointer-sized fields, so unlike the others its size depends on how the tests
    // are built.
    EXPECT_EQ(sizeof(TBBUTTON), sizeof(void*) == 8 ? 32u : 20u);
}

}  // namespace
