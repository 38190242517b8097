// The two pickers driven from the configuration page: what the tree offers, which choices
// "OK" accepts, how a double tap and two Returns confirm, what the page then stores, and
// that every opening gives back all it took.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/probe/bluetooth_probe.h"
#include "platform/probe/probe.h"
#include "tests/ui/picker_fixture.h"

namespace ui_test {
namespace {

using Names = std::vector<std::u16string>;

// The target text is the library's path, a comma and the applet's index. Bluetooth is the last of
// 24 applets, counted from 0, so the text ends in ",23", and the same text must reach the store
// and later the launched control panel.
TEST_F(PickerTest, AnAppletPickedWithOkIsStoredAndTheRightButtonThenOpensIt) {
    ReadyMouse();
    HWND picker = OpenFromPage(kOpenApplet);
    ASSERT_TRUE(picker);
    EXPECT_FALSE(IsWindowEnabled(Main()));
    EXPECT_EQ(GetForegroundWindow(), picker);
    HTREEITEM library = Node(HTREEITEM(), u"cplmain.cpl");
    ASSERT_TRUE(library);
    // Image 1 marks a closed library and image 0 an open one, so the picture must change with the
    // expansion.
    EXPECT_EQ(NodeImage(library), 1);
    Names applets = Expand(library);
    EXPECT_EQ(NodeImage(library), 0);
    ASSERT_EQ(applets.size(), 24u);
    EXPECT_EQ(applets.front(), u"Owner Information");
    EXPECT_EQ(applets.back(), u"Bluetooth");
    EXPECT_EQ(Count("cursor on, list applets for [cplmain.cpl\\*.*]"), 1u) << Log();

    TapNode(Node(library, u"Bluetooth"));
    EXPECT_EQ(Target(), u"\\windows\\cplmain.cpl,23");
    TapOk();
    EXPECT_FALSE(IsWindow(picker));
    EXPECT_TRUE(IsWindowEnabled(Main()));
    EXPECT_EQ(Param(u"Param"), u"\\windows\\cplmain.cpl,23");
    EXPECT_EQ(Param(u"Param2"), u"");
    EXPECT_EQ(Slot(u"3"), 10u);

    // With service on, a right click opens the control panel on that page.
    TapItem(kStart);
    Idle(1500);
    // Start greys out once the service runs. Stopping here keeps a failed start from showing up
    // later as a missing launch.
    ASSERT_FALSE(Enabled(kStart)) << Log();
    // Launches made before the click are counted first, so only the one the click causes is
    // judged.
    size_t before = Events("launch").size();
    ce::probe::bt::Click(ce::probe::bt::At::Now(), ce::MouseButton::Right);
    Idle(1000);
    auto launches = Events("launch");
    ASSERT_EQ(launches.size(), before + 1);
    EXPECT_EQ(launches.back().Text("file"), "\\windows\\ctlpnl.exe");
    EXPECT_EQ(launches.back().Text("params"), "\\windows\\cplmain.cpl,23");
}

TEST_F(PickerTest, CancelStoresNothingAndEnablesThePage) {
    for (int action : {kOpenApplet, kOpenProgram}) {
        SCOPED_TRACE(action);
        // pid_ is zero until the first opening has started the program; the second round goes on
        // with the same program and its page.
        HWND picker = pid_ ? Reopen(action) : OpenFromPage(action);
        ASSERT_TRUE(picker);
        HTREEITEM first = Children(HTREEITEM()).front();
        Expand(first);
        // A leaf is selected before Cancel, so there is a real choice to throw away. With an empty
        // target the test would pass for the wrong reason.
        TapNode(Children(first).back());
        EXPECT_FALSE(Target().empty());
        TapCancel();
        EXPECT_FALSE(IsWindow(picker));
        EXPECT_TRUE(IsWindowEnabled(Main()));
        EXPECT_EQ(Slot(u"3"), std::nullopt);
        EXPECT_EQ(Param(u"Param"), u"<none>");
        // The action list keeps the action, so choosing it again opens the picker again.
        EXPECT_EQ(Text(kActionList), action == kOpenApplet ? u"Open Applet" : u"Open Program");
    }
}

TEST_F(PickerTest, OkOnALibraryOrADirectoryDoesNothing) {
    ASSERT_TRUE(PutDeviceFile(u"\\Tools\\tool.exe", "program"));
    for (int action : {kOpenApplet, kOpenProgram}) {
        SCOPED_TRACE(action);
        HWND picker = pid_ ? Reopen(action) : OpenFromPage(action);
        ASSERT_TRUE(picker);
        // The applet picker has the libraries at its top level, the program picker a single root
        // node, so the root is simply the first child.
        HTREEITEM node = action == kOpenApplet ? Node(HTREEITEM(), u"cplmain.cpl") : Children(HTREEITEM()).front();
        TapNode(node);
        if (action == kOpenProgram) {
            Expand(node);
            // The root must be expanded before Tools exists as a node; the file put there at the
            // start is what creates the directory.
            node = Node(node, u"Tools");
            TapNode(node);
        }
        EXPECT_EQ(Target(), action == kOpenApplet ? u"\\windows\\cplmain.cpl" : u"\\Tools");
        TapOk();
        // A refused OK leaves the picker open and the page disabled, so this round must cancel
        // before the next can open its picker.
        EXPECT_TRUE(IsWindow(picker));
        EXPECT_FALSE(IsWindowEnabled(Main()));
        TapCancel();
        EXPECT_EQ(Slot(u"3"), std::nullopt);
    }
}

TEST_F(PickerTest, TheProgramPickerListsDirectoriesAndTheFilesItsFilterPasses) {
    // Each name tries one side of the filter, which minds case: setup.exe and go.lnk are listed,
    // SETUP.EXE and Run.Lnk are not. A name without an extension passes, notes.txt does not, and
    // Backup.exe is a directory.
    const char16_t* files[] = {u"\\Pick\\setup.exe", u"\\Pick\\Caps\\SETUP.EXE", u"\\Pick\\k",
                               u"\\Pick\\notes.txt", u"\\Pick\\go.lnk", u"\\Pick\\Run.Lnk",
                               u"\\Pick\\Backup.exe\\inside.txt"};
    for (const char16_t* f : files) ASSERT_TRUE(PutDeviceFile(f, "x"));
    ASSERT_TRUE(OpenFromPage(kOpenProgram));
    Names top = Texts(HTREEITEM());
    ASSERT_EQ(top, Names{u"\\"});
    HTREEITEM root = Children(HTREEITEM()).front();
    TapNode(root);
    EXPECT_EQ(Target(), u"\\");
    Names level = Expand(root);
    // The root also holds the device's own directories, so only the presence of Pick is checked
    // here, not the whole list.
    EXPECT_NE(std::find(level.begin(), level.end(), u"Pick"), level.end());
    HTREEITEM pick = Node(root, u"Pick");
    Names listed = Expand(pick);
    // Sorted in a copy, because the order in which the picker lists entries is not what this test
    // fixes.
    Names sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (Names{u"Backup.exe", u"Caps", u"go.lnk", u"k", u"setup.exe"}));
    EXPECT_TRUE(Expand(Node(pick, u"Caps")).empty());

    // Caps and Backup.exe are both directories, but OK takes the second, whose name ends like a
    // program's, and refuses the first.
    struct Case {
        const char16_t* node;
        const char16_t* target;
        bool confirms;
    } cases[] = {
        {u"k", u"\\Pick\\k", true},
        {u"Caps", u"\\Pick\\Caps", false},
        {u"Backup.exe", u"\\Pick\\Backup.exe", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node, c.node + std::char_traits<char16_t>::length(c.node)));
        // After a refused OK the same window is still open. So k opens and closes one picker, Caps
        // needs a new one, and Backup.exe carries on in the window Caps left behind.
        HWND picker = Picker() ? Picker() : Reopen(kOpenProgram);
        // A newly opened tree shows just the root, while a picker kept from the case before
        // already has its nodes expanded. Both levels are therefore expanded only when their
        // children are missing.
        if (!Node(Children(HTREEITEM()).front(), u"Pick")) {
            Expand(Children(HTREEITEM()).front());
        }
        HTREEITEM parent = Node(Children(HTREEITEM()).front(), u"Pick");
        if (Children(parent).empty()) Expand(parent);
        TapNode(Node(parent, c.node));
        EXPECT_EQ(Target(), c.target);
        TapOk();
        EXPECT_EQ(IsWindow(picker) == FALSE, c.confirms);
        if (c.confirms) {
            EXPECT_EQ(Param(u"Param"), c.target);
            // Another action first, so that choosing "Open Program" opens the picker again.
            Choose(kActionList, 1);
        }
    }
}

// The store refuses longer paths, so 259 characters is the longest a node can give; the
// page cannot hold more than 254 and refuses the result.
TEST_F(PickerTest, TheLongestPathShowsWholeAndThePageRefusesIt) {
    std::u16string folder(100, u'd'), deeper(100, u'e');
    // The parts add up as 1 + 100 + 1 + 100 + 1 + 52 + 4 = 259 characters, backslashes and
    // extension included.
    std::u16string full = u"\\" + folder + u"\\" + deeper + u"\\" + std::u16string(52, u'f') + u".exe";
    ASSERT_EQ(full.size(), 259u);
    ASSERT_TRUE(PutDeviceFile(full, "x"));
    ASSERT_TRUE(OpenFromPage(kOpenProgram));
    HTREEITEM node = Children(HTREEITEM()).front();
    // Children exist only after their parent is expanded, so the path is walked one directory at a
    // time.
    for (const std::u16string& name : {folder, deeper}) {
        Expand(node);
        node = Node(node, name);
        ASSERT_TRUE(node);
    }
    Expand(node);
    ASSERT_EQ(Children(node).size(), 1u);
    TapNode(Children(node).front());
    EXPECT_EQ(Target(), full);
    TapOk();
    // The picker itself accepts the path and closes. The refusal comes afterwards from the page,
    // which logs the length 259 and leaves the slot empty.
    EXPECT_FALSE(Picker());
    EXPECT_EQ(Count("picker result too long: 259 0"), 1u) << Log();
    EXPECT_EQ(Slot(u"3"), std::nullopt);
}

TEST_F(PickerTest, LibraryNodesAndTheirApplets) {
    // The first name is the test module, the second the name it gets on the device. One module
    // under several names shows which results depend on the name alone.
    InstallApplet("goodcpl.cpl", u"UPPER.CPL");
    InstallApplet("goodcpl.cpl", u"a.cpl");
    InstallApplet("gapcpl.cpl", u"a.cpl.cpl");
    InstallApplet("gapcpl.cpl", u"gapcpl.cpl");
    InstallApplet("twincpl.cpl", u"twincpl.cpl");
    InstallApplet("initfails.cpl", u"initfails.cpl");
    ASSERT_TRUE(OpenFromPage(kOpenApplet));
    Names libraries = Texts(HTREEITEM());
    // Sorting by character code puts capitals first, hence UPPER.CPL ahead of a.cpl.
    std::sort(libraries.begin(), libraries.end());
    EXPECT_EQ(libraries, (Names{u"UPPER.CPL", u"a.cpl", u"a.cpl.cpl", u"cplmain.cpl", u"gapcpl.cpl", u"initfails.cpl",
                                u"twincpl.cpl"}));
    // The gapcpl row shows that an index counts places in the library, not rows in the tree: First
    // is 0, Second 1, nothing is listed for 2, and Fourth is 3. The a.cpl.cpl row lists the
    // applets of goodcpl, although gapcpl was installed under that name, and its target carries
    // -1.
    struct Case {
        const char16_t* library;
        Names applets;
        const char16_t* pick;  // an applet to select, or none
        const char16_t* target;
    } cases[] = {
        {u"UPPER.CPL", {}, nullptr, nullptr},
        {u"a.cpl.cpl", {u"Good One", u"Good Two"}, u"Good Two", u"\\windows\\a.cpl.cpl,-1"},
        {u"gapcpl.cpl", {u"First", u"Second", u"Fourth"}, u"Fourth", u"\\windows\\gapcpl.cpl,3"},
        {u"initfails.cpl", {}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.library, c.library + std::char_traits<char16_t>::length(c.library)));
        HTREEITEM library = Node(HTREEITEM(), c.library);
        ASSERT_TRUE(library);
        EXPECT_EQ(Expand(library), c.applets);
        // Rows without applets leave pick and target null, so there is no node to tap and no text
        // to compare.
        if (c.pick) {
            TapNode(Node(library, c.pick));
            EXPECT_EQ(Target(), c.target);
        }
        Collapse(library);
    }
    // Of two applets with one name, either gives the index of the first.
    HTREEITEM twins = Node(HTREEITEM(), u"twincpl.cpl");
    EXPECT_EQ(Expand(twins), (Names{u"Twin", u"Middle", u"Twin"}));
    for (HTREEITEM applet : {Children(twins)[0], Children(twins)[2]}) {
        TapNode(applet);
        EXPECT_EQ(Target(), u"\\windows\\twincpl.cpl,0");
    }
    // No case expands the node a.cpl, so this single load comes from expanding a.cpl.cpl.
    // UPPER.CPL was expanded, yet never loaded.
    EXPECT_EQ(Count("GetAppletContents loaded [a.cpl]"), 1u) << Log();
    EXPECT_EQ(Count("GetAppletContents loaded [UPPER.CPL]"), 0u);
}

TEST_F(PickerTest, ALibraryCollapsedAndExpandedAgainIsLoadedAgain) {
    InstallApplet("gapcpl.cpl", u"gapcpl.cpl");
    ASSERT_TRUE(OpenFromPage(kOpenApplet));
    HTREEITEM library = Node(HTREEITEM(), u"gapcpl.cpl");
    EXPECT_EQ(Expand(library).size(), 3u);
    Collapse(library);
    // Collapsing removes the applet nodes instead of hiding them, which is why the next expansion
    // has to ask the library again.
    EXPECT_TRUE(Children(library).empty());
    EXPECT_EQ(NodeImage(library), 1);
    // The library changed meanwhile: the next expansion shows what it reports now.
    InstallApplet("twincpl.cpl", u"gapcpl.cpl");
    EXPECT_EQ(Expand(library), (Names{u"Twin", u"Middle", u"Twin"}));
    // One log line of each kind per expansion: two expansions, two loads, nothing kept from the
    // first.
    EXPECT_EQ(Count("cursor on, list applets for [gapcpl.cpl\\*.*]"), 2u) << Log();
    EXPECT_EQ(Count("GetAppletContents loaded [gapcpl.cpl]"), 2u);
}

TEST_F(PickerTest, TypedArgumentsAreStoredAsTheSecondText) {
    ASSERT_TRUE(OpenFromPage(kOpenApplet));
    HTREEITEM library = Node(HTREEITEM(), u"cplmain.cpl");
    Expand(library);
    TapNode(Node(library, u"Owner Information"));
    // The tap moves the keyboard focus from the tree to the arguments line, where the typed keys
    // must land.
    TapCentre(ScreenRect(ArgumentsLine()));
    Type("show 2");
    EXPECT_EQ(WindowText(ArgumentsLine()), u"show 2");
    TapOk();
    EXPECT_EQ(Param(u"Param"), u"\\windows\\cplmain.cpl,0");
    EXPECT_EQ(Param(u"Param2"), u"show 2");
}

TEST_F(PickerTest, ADoubleTapConfirmsAnAppletAndOnlyTogglesALibrary) {
    ASSERT_TRUE(OpenFromPage(kOpenApplet));
    HWND picker = Picker();
    // Below the few library nodes lies nothing to tap.
    RECT tree = ScreenRect(Tree());
    Tap(tree.left + 5, tree.bottom - 5);
    // A Tap takes 130 ms in all, so the two presses follow each other quickly enough to make a
    // double tap, here on empty ground.
    Tap(tree.left + 5, tree.bottom - 5);
    EXPECT_TRUE(IsWindow(picker));
    EXPECT_EQ(Target(), u"");
    HTREEITEM library = Node(HTREEITEM(), u"cplmain.cpl");
    DoubleTapNode(library);
    EXPECT_TRUE(IsWindow(picker));
    // The double tap expanded the library, and the next step relies on that: Memory is a node only
    // while its library is open.
    EXPECT_FALSE(Children(library).empty());
    DoubleTapNode(Node(library, u"Memory"));
    EXPECT_FALSE(IsWindow(picker));
    EXPECT_EQ(Param(u"Param"), u"\\windows\\cplmain.cpl,9");
}

TEST_F(PickerTest, TwoReturnsConfirmOnlyWithinTwoSeconds) {
    struct Case {
        // Time from the first Return to the second, in milliseconds of device time.
        int gapMs;
        bool confirms;
    } cases[] = {{500, true}, {1800, true}, {2100, false}, {4000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gapMs);
        // Read anew for each case, since the action chosen after a confirmed case changes the
        // slot. A case that does not confirm must leave exactly this value.
        const std::optional<DWORD> stored = Slot(u"3");
        HWND picker = pid_ ? Reopen(kOpenApplet) : OpenFromPage(kOpenApplet);
        ASSERT_TRUE(picker);
        HTREEITEM library = Node(HTREEITEM(), u"cplmain.cpl");
        Expand(library);
        TapNode(Node(library, u"Power"));
        // Longer than the two-second window, so nothing done before can pair with the first
        // Return.
        Idle(2500);
        KeyTap(VK_RETURN);
        EXPECT_TRUE(IsWindow(picker)) << "one Return confirmed";
        // 130 ms of the gap are counted as spent on the first key tap: for a gap of 500 the wait
        // is 370, for 2100 it is 1970.
        Idle(c.gapMs - 130);
        KeyTap(VK_RETURN);
        EXPECT_EQ(IsWindow(picker) == FALSE, c.confirms);
        if (IsWindow(picker)) TapCancel();
        EXPECT_EQ(Slot(u"3"), c.confirms ? std::optional<DWORD>(10) : stored);
        if (c.confirms) {
            // Back to a binding without a picker, so the next case opens one again.
            Choose(kActionList, 1);
        }
    }
}

TEST_F(PickerTest, EachOpeningRegistersAClassOfItsOwn) {
    std::vector<std::u16string> classes;
    for (int round = 0; round < 2; ++round) {
        HWND picker = round ? Reopen(kOpenApplet) : OpenFromPage(kOpenApplet);
        ASSERT_TRUE(picker);
        WCHAR name[256] = {};
        GetClassNameW(picker, name, 256);
        classes.push_back(name);
        Idle(100);
        TapCancel();
    }
    EXPECT_NE(classes[0], classes[1]);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the name begins with the prefix.
    for (const auto& c : classes) EXPECT_EQ(c.rfind(u"browseapplet:", 0), 0u) << std::string(c.begin(), c.end());
}

TEST_F(PickerTest, ARotationLaysTheControlsOutAgain) {
    for (int action : {kOpenApplet, kOpenProgram}) {
        SCOPED_TRACE(action);
        HWND picker = pid_ ? Reopen(action) : OpenFromPage(action);
        ASSERT_TRUE(picker);
        DEVMODEW mode{};
        mode.dmSize = sizeof mode;
        // Only the orientation is marked as set, so the other fields of the mode are left out of
        // the change.
        mode.dmFields = DM_DISPLAYORIENTATION;
        mode.dmDisplayOrientation = DMDO_90;
        ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
        // The picker belongs to another process and needs device time to take in the new screen
        // size before it is measured.
        Idle(300);
        RECT client{};
        GetClientRect(picker, &client);
        POINT origin{0, 0};
        ClientToScreen(picker, &origin);
        // Gives a position in the picker's client area, but right and bottom hold the width and
        // height, not the far edges. The checks below read them that way.
        auto placed = [&](HWND control) {
            RECT r = ScreenRect(control);
            return RECT{r.left - origin.x, r.top - origin.y, r.right - r.left, r.bottom - r.top};
        };
        // The window fills the turned screen; the soft keys cover its bottom.
        EXPECT_EQ(client.right, Width());
        EXPECT_EQ(client.bottom, Height());
        // h is the height left above the soft keys, measured to the top of their bar.
        int w = client.right, h = ScreenRect(MenuBar()).top - origin.y;
        EXPECT_GT(h, Height() - 40);
        RECT target = placed(TargetLine()), tree = placed(Tree()), arguments = placed(ArgumentsLine());
        EXPECT_EQ(target.right, w);
        EXPECT_EQ(target.bottom, 20);
        EXPECT_EQ(tree.top, 20);
        EXPECT_EQ(tree.right, w);
        // The three controls fill that height without a gap. With h = 200 the target line takes 0
        // to 20, the tree is 160 high and ends at 180, and the arguments line takes 180 to 200.
        EXPECT_EQ(tree.bottom, h - 40);
        EXPECT_EQ(arguments.top, h - 20);
        EXPECT_EQ(arguments.right, w);
        // Turned back before the picker closes, so the second picker also opens on an upright
        // screen and meets the same change.
        mode.dmDisplayOrientation = DMDO_0;
        ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
        Idle(300);
        TapCancel();
    }
}

TEST_F(PickerTest, MouseReportsDriveNothingWhileAPickerIsOpen) {
    ReadyMouse();
    // The service has to run before the picker opens, so the program and page are started by hand
    // here and the picker is opened with Reopen.
    pid_ = StartTray();
    ShowPage();
    TapItem(kStart);
    Idle(1500);
    ASSERT_FALSE(Enabled(kStart)) << Log();
    Choose(kButtonList, kRightButton);
    ASSERT_TRUE(Reopen(kOpenApplet));
    size_t before = Events("mouse_event").size();
    ce::probe::bt::Move(ce::probe::bt::At::Now(), 40, 40);
    Idle(500);
    EXPECT_EQ(Events("mouse_event").size(), before);
    TapCancel();
    ce::probe::bt::Move(ce::probe::bt::At::Now(), 40, 40);
    Idle(500);
    EXPECT_GT(Events("mouse_event").size(), before);
}

TEST_F(PickerTest, AQuitWhileAPickerIsOpenEndsItAndTheProgram) {
    HWND picker = OpenFromPage(kOpenApplet);
    ASSERT_TRUE(picker);
    PostMessageW(picker, WM_QUIT, 0, 0);
    // The quit must not stop at the picker: the whole program has to end with code 0 within three
    // seconds.
    EXPECT_EQ(ce::probe::WaitForExit(pid_, 3000), 0);
    EXPECT_FALSE(IsWindow(picker));
    EXPECT_EQ(Slot(u"3"), std::nullopt);
}

TEST_F(PickerTest, APickerClosedFromOutsideChoosesNothing) {
    HWND picker = OpenFromPage(kOpenApplet);
    ASSERT_TRUE(picker);
    HTREEITEM library = Node(HTREEITEM(), u"cplmain.cpl");
    Expand(library);
    TapNode(Node(library, u"Power"));
    // An applet is selected at this point, so closing the window would have something to store if
    // it counted as OK.
    PostMessageW(picker, WM_CLOSE, 0, 0);
    Idle(300);
    EXPECT_FALSE(IsWindow(picker));
    EXPECT_TRUE(IsWindowEnabled(Main()));
    EXPECT_EQ(Slot(u"3"), std::nullopt);
    // The page goes on: the picker opens again.
    ASSERT_TRUE(Reopen(kOpenApplet));
    TapCancel();
}

TEST_F(PickerTest, WithoutItsIconStripThePickerOffersNothingButCancel) {
    // Deleted before the picker opens. The window still comes up with its target line, but without
    // a tree there is nothing to select, and OK leaves it open.
    ASSERT_TRUE(DeleteFileW(u"\\Program Files\\Wanderpad\\Images\\imgBrowseApplets.jpg"));
    HWND picker = OpenFromPage(kOpenApplet);
    ASSERT_TRUE(picker);
    EXPECT_FALSE(Tree());
    EXPECT_TRUE(TargetLine());
    TapOk();
    EXPECT_TRUE(IsWindow(picker));
    TapCancel();
    EXPECT_FALSE(IsWindow(picker));
    EXPECT_TRUE(IsWindowEnabled(Main()));
}

TEST_F(PickerTest, APickerWindowThatCannotBeCreatedChoosesNothing) {
    pid_ = StartTray();
    ShowPage();
    Choose(kButtonList, kRightButton);
    HWND actions = Item(kActionList);
    SendMessageW(actions, CB_SETCURSEL, kOpenApplet, 0);
    // Armed only after the page stands and the list is set, so that the picker's window is the
    // next one created and takes the failure.
    device().Faults().FailNext("window.create");
    // CB_SETCURSEL does not notify the parent, so the notification is posted by hand. Sending it
    // would hold this thread until the page had dealt with it.
    PostMessageW(Main(), WM_COMMAND, MAKEWPARAM(kActionList, CBN_SELENDOK), (LPARAM)actions);
    Idle(500);
    EXPECT_FALSE(FindWindowW(nullptr, u"Add Applet"));
    EXPECT_TRUE(IsWindowEnabled(Main()));
    EXPECT_EQ(Slot(u"3"), std::nullopt);
    // The page did take up the action, value 10 for slot 3, yet the slot stays empty because no
    // picker gave a result.
    EXPECT_EQ(Count("UserGUISettingsChange 3 10"), 1u) << Log();
    // The next opening works.
    ASSERT_TRUE(Reopen(kOpenApplet));
    TapCancel();
    EXPECT_TRUE(IsWindowEnabled(Main()));
}

}  // namespace
}  // namespace ui_test
