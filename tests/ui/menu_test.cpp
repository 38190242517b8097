// The soft keys and the popup menu behind "Menu": what the bar holds, where the menu opens,
// its five entries as service runs or not, and what each entry does when tapped.
#include <aygshell.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"

#include "platform/programs/iexplore_probe.h"

namespace {

using namespace ui_test;

// Taps the screen at computed positions, then checks the windows, the bar's own messages and the
// "menu" and "window" events in the trace. Key turns a command into a screen rectangle, OpenMenu
// taps that rectangle, and TapEntry works out an entry's position from the open popup. So the tray
// is started and the page shown before OpenMenu, and the popup must still be open when TapEntry
// runs. The "menu" event is read after the tap that ends the menu.
class MenuTest : public UiTest {
protected:
    HWND Bar() { return SHFindMenuBar(Main()); }
    // A soft key's place on the screen.
    RECT Key(int command) {
        RECT key{}, bar = ScreenRect(Bar());
        // TB_GETRECT takes the command, not the position, and answers relative to the bar. A key
        // at (200, 0) in a bar whose corner is at (0, 294) is therefore tapped from (200, 294).
        SendMessageW(Bar(), TB_GETRECT, command, reinterpret_cast<LPARAM>(&key));
        return RECT{bar.left + key.left, bar.top + key.top, bar.left + key.right, bar.top + key.bottom};
    }
    HWND Popup() { return FindWindowW(u"PopupMenu", nullptr); }
    // Opens the menu with a tap on its soft key; the open menu's window.
    HWND OpenMenu() {
        TapCentre(Key(kMenu));
        return Popup();
    }
    // Taps entry `index` (0 "&Start" … 4 "&About") of the open menu.
    void TapEntry(int index) {
        RECT menu = ScreenRect(Popup());
        // Either side reaching 480 doubles the sizes, so a turned screen scales the same way; 240
        // by 320 stays at 1.
        int s = Width() >= 480 || Height() >= 480 ? 2 : 1;
        int heights[] = {18, 18, 7, 18, 18};
        int top = menu.top + s;
        // Adds up the entries above the wanted one. With the menu's top at 200 and scale 1, entry
        // 3 starts at 201 + 18 + 18 + 7 = 244 and is tapped at 253.
        for (int i = 0; i < index; ++i) top += heights[i] * s;
        Tap((menu.left + menu.right) / 2, top + heights[index] * s / 2);
    }
    std::string LastMenuItems() {
        auto menus = Events("menu");
        // With no event yet, back() would be undefined, so an empty text makes the comparison fail
        // instead.
        return menus.empty() ? "" : menus.back().Text("items");
    }
};

TEST_F(MenuTest, TheBarHoldsHideAndMenuOnly) {
    StartTray();
    ShowPage();
    ASSERT_TRUE(Bar());
    ASSERT_EQ(SendMessageW(Bar(), TB_BUTTONCOUNT, 0, 0), 2);
    int commands[] = {kHide, kMenu};
    for (int i = 0; i < 2; ++i) {
        TBBUTTON button{};
        // TB_GETBUTTON goes by position, so this loop also fixes the order: Hide first, then Menu.
        ASSERT_TRUE(SendMessageW(Bar(), TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button)));
        EXPECT_EQ(button.idCommand, commands[i]);
    }
    RECT bar = ScreenRect(Bar());
    EXPECT_EQ(bar.bottom, Height()) << "the soft keys run along the bottom of the screen";
}

TEST_F(MenuTest, HideHidesThePageAndTheTrayIconBringsItBack) {
    // The tray icon's switch is stored under "AutoStart", so this puts the icon in place at start.
    SetSlot("AutoStart", 1);
    StartTray();
    ShowPage();
    TapCentre(Key(kHide));
    EXPECT_FALSE(IsWindowVisible(Main()));
    auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    TapCentre(icons[0].screen);
    EXPECT_TRUE(IsWindowVisible(Main()));
    EXPECT_EQ(GetForegroundWindow(), Main());
}

TEST_F(MenuTest, TheMenuOpensUpwardsFromTheMenuKey) {
    StartTray();
    ShowPage();
    HWND popup = OpenMenu();
    ASSERT_TRUE(popup);
    RECT menu = ScreenRect(popup);
    EXPECT_EQ(menu.bottom, ScreenRect(Bar()).top);
    EXPECT_EQ(menu.left, Key(kMenu).left);
    Tap(120, 60);  // outside: closes with no command
    EXPECT_FALSE(Popup());
    auto menus = Events("menu");
    ASSERT_EQ(menus.size(), 1u);
    // Command 0 marks a menu closed without a choice.
    EXPECT_EQ(menus[0].Number("command"), 0);
    EXPECT_EQ(menus[0].Number("x"), menu.left);
    EXPECT_EQ(menus[0].Number("y"), menu.top);
}

TEST_F(MenuTest, ExactlyOneOfStartAndStopIsOffered) {
    ReadyMouse();
    StartTray();
    ShowPage();
    // Each step leaves the service in the state that the next one expects, so the order matters.
    struct Step {
        const char* what;
        int entry;  // tapped once the menu shows
        std::string items;
        std::string logLine;  // what the entry did, counted once more
    } steps[] = {
        {"stopped: Start", 0, "&Start|&Stop (grayed)|-|&Help|&About", "Start::cursor on"},
        {"running: Stop", 1, "&Start (grayed)|&Stop|-|&Help|&About", "Stop::cursor off"},
        {"stopped again: Start", 0, "&Start|&Stop (grayed)|-|&Help|&About", "Start::cursor on"},
    };
    size_t starts = 0, stops = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(OpenMenu());
        TapEntry(s.entry);
        ASSERT_FALSE(Popup());
        // The event lists the menu as it was offered: after Start was tapped, it still shows Stop
        // as grayed.
        EXPECT_EQ(LastMenuItems(), s.items);
        (s.entry == 0 ? starts : stops)++;
        // The log keeps growing over the steps, so the third one expects "Start::cursor on" twice.
        EXPECT_EQ(Count(s.logLine), s.entry == 0 ? starts : stops);
        bool running = s.entry == 0;
        EXPECT_EQ(Enabled(kStart), !running);
        EXPECT_EQ(Enabled(kStop), running);
    }
}

TEST_F(MenuTest, GrayedEntriesAndTheSeparatorKeepTheMenuOpen) {
    StartTray();
    ShowPage();
    ASSERT_TRUE(OpenMenu());
    for (int entry : {1, 2}) {  // "&Stop" while stopped, the separator
        TapEntry(entry);
        EXPECT_TRUE(Popup()) << entry;
    }
    // The menu is still open here, and its event is checked only once this tap outside has closed
    // it.
    Tap(120, 60);
    EXPECT_FALSE(Popup());
    EXPECT_EQ(Count("Stop::"), 0u);
    EXPECT_EQ(Events("menu").back().Number("command"), 0);
}

TEST_F(MenuTest, HelpOpensTheBrowserAndAboutOpensTheAboutDialog) {
    ASSERT_TRUE(PutDeviceFile(u"\\Program Files\\Wanderpad\\help\\help.html",
                              "<html><title>Wanderpad Help</title><p>Pair the mouse.</p></html>"));
    StartTray();
    ShowPage();
    ASSERT_TRUE(OpenMenu());
    TapEntry(3);
    // The browser's window may take a while, so this polls for up to 2000 ms by class; the title
    // is checked afterwards.
    ASSERT_TRUE(ce::probe::RunUntil([] { return FindWindowW(ce::probe::kBrowserClass, nullptr) != nullptr; }, 2000));
    EXPECT_EQ(Events("menu").back().Number("command"), kMenuHelp);
    HWND browser = FindWindowW(ce::probe::kBrowserClass, u"Wanderpad Help");
    ASSERT_TRUE(browser);
    EXPECT_EQ(ce::probe::BrowserPageText(browser), std::optional<std::u16string>(u"Pair the mouse."));
    PostMessageW(browser, WM_CLOSE, 0, 0);
    ce::probe::RunFor(200);

    ShowPage();
    // Marks the end of the trace so far, so that only windows shown from here on are compared with
    // "About".
    size_t windows = Events("window").size();
    ASSERT_TRUE(OpenMenu());
    TapEntry(4);
    EXPECT_EQ(Events("menu").back().Number("command"), kMenuAbout);
    std::vector<std::string> shown;
    auto all = Events("window");
    for (size_t i = windows; i < all.size(); ++i)
        if (all[i].Text("op") == "show" && all[i].Text("class") != "PopupMenu") shown.push_back(all[i].Text("title"));
    EXPECT_EQ(shown, std::vector<std::string>{"About"});
    HWND about = FindWindowW(u"Dialog", u"About");
    ASSERT_TRUE(about);
    EXPECT_EQ(GetForegroundWindow(), about);
    EXPECT_EQ(GetWindow(about, GW_OWNER), Main());
}

}  // namespace
