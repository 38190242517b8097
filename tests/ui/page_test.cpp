// The configuration page as its user sees and changes it: what it shows on a first run and
// with stored settings, every change saved at once, the two switches, auto-start.
#include "tests/ui/ui_fixture.h"

namespace {

using namespace ui_test;

// Runs the tray program on stored settings, or on none, and works the page's lists, switches and
// buttons. Each test compares what the controls show, what the registry slots hold and what the
// program logged or traced. Settings and the mouse have to be ready before StartTray wherever the
// start itself should see them. List entries count from 0 but button slots from 1, so the right
// button, entry 2, is stored under "3". The two switches are stored crosswise: the tray icon under
// "AutoStart", auto-start under "ShowTray".
TEST_F(UiTest, AFirstRunShowsTheDefaultsAndChangesNothing) {
    StartTray();
    ShowPage();
    ASSERT_TRUE(IsWindowVisible(Main()));
    EXPECT_EQ(Text(kButtonList), u"Left Button");
    EXPECT_EQ(Text(kActionList), u"Left Click");
    EXPECT_EQ(Text(kSpeedList), u"0.5X");
    EXPECT_EQ(Text(kCursorList), u"Blue");
    EXPECT_FALSE(Checked(kShowTray));
    EXPECT_FALSE(Checked(kAutoStart));
    EXPECT_TRUE(Enabled(kStart));
    EXPECT_FALSE(Enabled(kStop));
    EXPECT_TRUE(TrayIcons().empty());
    // TrayIcons gives only the present state; the trace would also show an icon that was added and
    // removed again.
    EXPECT_TRUE(Events("tray").empty());
    EXPECT_EQ(Count("Do autostart"), 0u);
    EXPECT_EQ(Count("Start::"), 0u);
    // An absent slot differs from a stored 0, so this catches defaults that are written back
    // merely because they are shown.
    for (const char16_t* key : {u"1", u"2", u"3", u"4", u"5", u"Speed", u"AutoStart", u"ShowTray", u"Cursor"})
        EXPECT_FALSE(Slot(key)) << "no key is created until a setting changes";
}

TEST_F(UiTest, TheListsHoldTheVocabularyInStoredOrder) {
    StartTray();
    struct Case {
        int id;
        int count;
        std::u16string first, last;
    } cases[] = {
        {kButtonList, 5, u"Left Button", u"Wheel Down"},
        {kActionList, 17, u"Left Click", u"Switch Task"},
        {kSpeedList, 11, u"0.1X", u"8X"},
        {kCursorList, 15, u"Blue", u"Body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Must hold before the last entry is read at count - 1; for the 17 actions that is entry
        // 16, "Switch Task".
        ASSERT_EQ(SendMessageW(Item(c.id), CB_GETCOUNT, 0, 0), c.count);
        WCHAR text[64] = {};
        SendMessageW(Item(c.id), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::u16string(text), c.first);
        SendMessageW(Item(c.id), CB_GETLBTEXT, c.count - 1, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::u16string(text), c.last);
    }
    WCHAR text[64] = {};
    // An entry's position is the number that gets stored, so 9 and 10 must stay the two actions
    // that open a picker.
    SendMessageW(Item(kActionList), CB_GETLBTEXT, 9, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"Open Program");
    SendMessageW(Item(kActionList), CB_GETLBTEXT, 10, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"Open Applet");
}

TEST_F(UiTest, ChoosingAButtonShowsItsActionAndSavesNothing) {
    SetSlot("3", 16);  // the right button switches tasks
    StartTray();
    ShowPage();
    // The left button shows at the start, so choosing it proves something only after another
    // button has been chosen.
    struct Case {
        int button;
        std::u16string name, action;
    } cases[] = {
        {3, u"Wheel Up", u"Double Click"}, {4, u"Wheel Down", u"Scroll Up"},
        {1, u"Middle Button", u"Middle Click"}, {2, u"Right Button", u"Switch Task"},
        {0, u"Left Button", u"Left Click"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        Choose(kButtonList, c.button);
        EXPECT_EQ(Text(kButtonList), c.name);
        EXPECT_EQ(Text(kActionList), c.action);
    }
    // Slot "3" is left out because SetSlot created it above.
    for (const char16_t* key : {u"1", u"2", u"4", u"5"}) EXPECT_FALSE(Slot(key));
    EXPECT_EQ(Count("UserGUISettingsChange"), 0u);
}

TEST_F(UiTest, EachChangeIsSavedAtOnce) {
    StartTray();
    ShowPage();
    struct Case {
        const char* what;
        int button;  // -1: not an action
        int list;
        int entry;
        std::u16string key;
        // The line names the slot number and then the entry: a button's slot is its list entry
        // plus one, Speed is 6 and Cursor is 9.
        std::string line;
    } cases[] = {
        {"right button rotates", 2, kActionList, 14, u"3", "UserGUISettingsChange 3 14"},
        {"wheel down scrolls down", 4, kActionList, 5, u"5", "UserGUISettingsChange 5 5"},
        {"speed 2X", -1, kSpeedList, 4, u"Speed", "UserGUISettingsChange 6 4"},
        {"cursor Red", -1, kCursorList, 2, u"Cursor", "UserGUISettingsChange 9 2"},
        {"fastest", -1, kSpeedList, 10, u"Speed", "UserGUISettingsChange 6 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The action list changes whichever button is selected, so the button has to be chosen
        // first.
        if (c.button >= 0) Choose(kButtonList, c.button);
        Choose(c.list, c.entry);
        EXPECT_EQ(Slot(c.key), std::optional<DWORD>(c.entry));
        EXPECT_EQ(SlotText(c.key, u"Param"), u"");
        EXPECT_EQ(SlotText(c.key, u"Param2"), u"");
        EXPECT_EQ(Count(c.line), 1u);
    }
    // Only the two speed cases log this; the button and cursor cases add nothing to the count.
    EXPECT_EQ(Count("speed change"), 2u);
    // Back on the right button, its new action shows.
    Choose(kButtonList, 2);
    EXPECT_EQ(Text(kActionList), u"Rotate Screen");
}

TEST_F(UiTest, ChoosingTheShownEntryAgainSavesNothing) {
    StartTray();
    ShowPage();
    Choose(kActionList, 0);  // "Left Click" for the left button, as shown
    Choose(kSpeedList, 2);   // "0.5X"
    Choose(kCursorList, 0);  // "Blue"
    Choose(kButtonList, 0);  // "Left Button"
    // The chosen entries equal the defaults in use, so not even a slot holding the default value
    // may appear.
    for (const char16_t* key : {u"1", u"Speed", u"Cursor"}) EXPECT_FALSE(Slot(key));
    EXPECT_EQ(Count("UserGUISettingsChange"), 0u);
    EXPECT_EQ(Count("speed change"), 0u);
}

TEST_F(UiTest, OpenProgramWithoutAPickedTargetKeepsTheBinding) {
    // An explicit 0 lets the checks below tell a binding that was kept from one that was never
    // stored.
    SetSlot("1", 0);
    StartTray();
    ShowPage();
    // The picker that opens is cancelled: nothing picked.
    auto cancelPicker = [&](int entry) {
        const char16_t* title = entry == 9 ? u"Add Shortcut or Program" : u"Add Applet";
        HWND picker = HWND();
        // The predicate also assigns picker, so the window it found is still at hand after the
        // wait.
        ce::probe::RunUntil([&] { return (picker = FindWindowW(nullptr, title)) != HWND(); }, 2000);
        // A failed ASSERT returns from the lambda only; the test body goes on with its own checks.
        ASSERT_TRUE(picker) << "no picker opened";
        // 40001 is the picker's "Cancel" command. It is posted, so the picker handles it from its
        // message loop during the Idle that follows.
        PostMessageW(picker, WM_COMMAND, 40001, 0);
        Idle(200);
        EXPECT_FALSE(IsWindow(picker));
    };
    for (int entry : {9, 10}) {
        SCOPED_TRACE(entry);
        Choose(kActionList, entry);
        cancelPicker(entry);
        EXPECT_EQ(Slot(u"1"), std::optional<DWORD>(0)) << "nothing chosen, nothing stored";
        // The choice is logged even though the picker was cancelled, so this line is no proof of a
        // stored binding.
        EXPECT_EQ(Count("UserGUISettingsChange 1 " + std::to_string(entry)), 1u);
    }
    EXPECT_EQ(Text(kActionList), u"Open Applet") << "the list is not reset";
    // The same entry again opens the picker again: it still differs from the stored action.
    Choose(kActionList, 10);
    cancelPicker(10);
    EXPECT_EQ(Count("UserGUISettingsChange 1 10"), 2u);
}

TEST_F(UiTest, ShowTrayIconAddsAndRemovesTheIconAtOnce) {
    StartTray();
    ShowPage();
    TapItem(kShowTray);
    EXPECT_TRUE(Checked(kShowTray));
    auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].id, kTrayIcon);
    EXPECT_EQ(icons[0].callbackMessage, kTrayMessage);
    EXPECT_TRUE(icons[0].tip.empty());
    EXPECT_EQ(Slot(u"AutoStart"), std::optional<DWORD>(1)) << "the tray switch lives under AutoStart";
    EXPECT_FALSE(Slot(u"ShowTray"));

    TapItem(kShowTray);
    EXPECT_FALSE(Checked(kShowTray));
    EXPECT_TRUE(TrayIcons().empty());
    // Switching off stores 0 and keeps the slot, unlike a first run, where the slot does not
    // exist.
    EXPECT_EQ(Slot(u"AutoStart"), std::optional<DWORD>(0));
    auto tray = Events("tray");
    // Two taps may trace exactly one add and one delete; a repeated add would show up here.
    ASSERT_EQ(tray.size(), 2u);
    EXPECT_EQ(tray[0].Text("op"), "add");
    EXPECT_EQ(tray[1].Text("op"), "delete");
    EXPECT_EQ(tray[1].Number("id"), kTrayIcon);
}

TEST_F(UiTest, AutoStartOnlyStoresTheSwitch) {
    // With a mouse ready, a start could go through, so the lack of "Start::" lines below shows
    // that none was tried.
    ReadyMouse();
    StartTray();
    ShowPage();
    TapItem(kAutoStart);
    EXPECT_TRUE(Checked(kAutoStart));
    EXPECT_EQ(Slot(u"ShowTray"), std::optional<DWORD>(1)) << "the auto-start switch lives under ShowTray";
    EXPECT_EQ(Count("Start::"), 0u) << "service is not started";
    EXPECT_TRUE(Enabled(kStart));
    TapItem(kAutoStart);
    EXPECT_EQ(Slot(u"ShowTray"), std::optional<DWORD>(0));
}

TEST_F(UiTest, StoredSwitchesAddTheIconBeforeAutoStartStarts) {
    // Both switches are on, so their crossed slot names make no difference in this test.
    SetSlot("AutoStart", 1);
    SetSlot("ShowTray", 1);
    SetSlot("Speed", 7);
    SetSlot("Cursor", 14);
    // Auto-start runs while the program starts, so the mouse has to be there already.
    ReadyMouse();
    StartTray();
    EXPECT_TRUE(Checked(kShowTray));
    EXPECT_TRUE(Checked(kAutoStart));
    EXPECT_EQ(Text(kSpeedList), u"5X");
    EXPECT_EQ(Text(kCursorList), u"Body");
    ASSERT_EQ(TrayIcons().size(), 1u);
    EXPECT_EQ(Count("Do autostart"), 1u);
    EXPECT_EQ(Count("Start::cursor on"), 1u);
    EXPECT_FALSE(Enabled(kStart));
    EXPECT_TRUE(Enabled(kStop));
    // In the trace, the icon comes before the driver that Start loads.
    auto events = device().TraceLog().Events();
    // events.size() stands for "not found", and comparing with it in the loop keeps the first
    // match only. If no icon was added, icon stays at the size and the last check fails, since
    // driver is below it.
    size_t icon = events.size(), driver = events.size();
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].event == "tray" && events[i].Text("op") == "add" && icon == events.size()) icon = i;
        if (events[i].event == "driver" && driver == events.size()) driver = i;
    }
    ASSERT_LT(driver, events.size());
    EXPECT_LT(icon, driver);
}

TEST_F(UiTest, AMalformedStoredNumberLeavesItsListEmptyAndCountsAsOnForASwitch) {
    // Three kinds of bad number: text for Speed, binary data for AutoStart, and a proper DWORD for
    // button 1 that is out of range, 0x63 = 99, where the actions end at 16.
    Registry(
        "[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad\\Speed]\n\"NumVal\"=\"fast\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad\\AutoStart]\n\"NumVal\"=hex:01,00\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad\\1]\n\"NumVal\"=dword:00000063\n");
    StartTray();
    EXPECT_EQ(SendMessageW(Item(kSpeedList), CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(Item(kActionList), CB_GETCURSEL, 0, 0), CB_ERR) << "action 99 is no entry";
    // The tray switch reads the "AutoStart" slot, and a value that is not a number turns it on
    // rather than off.
    EXPECT_TRUE(Checked(kShowTray));
    EXPECT_EQ(TrayIcons().size(), 1u);
}

TEST_F(UiTest, StartAndStopButtonsSwapWithTheService) {
    ReadyMouse();
    StartTray();
    ShowPage();
    TapItem(kStart);
    EXPECT_EQ(Count("Start::cursor on"), 1u);
    EXPECT_FALSE(Enabled(kStart));
    EXPECT_TRUE(Enabled(kStop));
    TapItem(kStart);  // disabled: the tap does nothing
    // A second start would log the device again, so a count of 1 shows that the disabled button
    // did nothing.
    EXPECT_EQ(Count("Start::dev found"), 1u);
    TapItem(kStop);
    EXPECT_EQ(Count("Stop::cursor off"), 1u);
    EXPECT_TRUE(Enabled(kStart));
    EXPECT_FALSE(Enabled(kStop));
}

TEST_F(UiTest, TheWatchdogStopSwapsTheButtonsBack) {
    ReadyMouse();
    // This slot holds the auto-start switch, so the service is running without a tap on Start.
    SetSlot("ShowTray", 1);
    StartTray();
    ASSERT_FALSE(Enabled(kStart));
    ce::probe::bt::UnpairMouse();
    // Nothing on the page is tapped: the stop has to come from the program noticing the lost
    // pairing, which may take up to 5000 ms here.
    ASSERT_TRUE(ce::probe::RunUntil([&] { return Count("Stop::cursor off") > 0; }, 5000));
    // The log line does not prove that the page has caught up, so messages run a little longer
    // before the buttons are read.
    ce::probe::RunFor(100);
    EXPECT_EQ(Count("CursorThread::no BT mouse"), 1u);
    EXPECT_TRUE(Enabled(kStart));
    EXPECT_FALSE(Enabled(kStop));
}

}  // namespace
