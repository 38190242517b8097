// The main window: its tray callback, its results, hiding behind the desktop, the popup
// menu, Help, the screen-size update and the teardown.
#include "tests/ui/ui_fixture.h"

#include <fstream>
#include <iterator>

#include "platform/programs/iexplore_probe.h"

namespace {

using namespace ui_test;

TEST_F(UiTest, OnlyAnUpOnTheTrayIconShowsTheWindow) {
    StartTray();
    struct Case {
        WPARAM id;
        LPARAM mouse;
        bool shows;
    } cases[] = {
        {kTrayIcon, WM_LBUTTONDOWN, false},
        {kTrayIcon + 1, WM_LBUTTONUP, false},
        {0, WM_LBUTTONUP, false},
        {kTrayIcon, WM_LBUTTONDBLCLK, false},
        {kTrayIcon, WM_LBUTTONUP, true},
    };
    // The case that shows the window has to stay last: each case first asserts that the window is
    // hidden, and nothing here hides it again.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.mouse);
        ASSERT_FALSE(IsWindowVisible(Main()));
        // The icon's id travels in wParam and the mouse message in lParam. The result is 0 whether
        // or not the window is shown.
        EXPECT_EQ(SendMessageW(Main(), kTrayMessage, c.id, c.mouse), 0);
        ce::probe::RunFor(50);
        EXPECT_EQ(IsWindowVisible(Main()) != FALSE, c.shows);
        if (c.shows) {
            EXPECT_EQ(GetForegroundWindow(), Main());
        }
    }
}

TEST_F(UiTest, ATapOnTheTrayIconBringsThePageForward) {
    // Set before the program starts: with 1 there is an icon to tap, while with 0 the teardown
    // test below finds none.
    SetSlot("AutoStart", 1);
    StartTray();
    ASSERT_FALSE(IsWindowVisible(Main()));
    auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    // Taps the icon's place on the screen instead of sending the callback, so the way from the
    // tray to the window is tested along with the handler.
    TapCentre(icons[0].screen);
    EXPECT_TRUE(IsWindowVisible(Main()));
    EXPECT_EQ(GetForegroundWindow(), Main());
}

TEST_F(UiTest, HandledMessagesGiveTheirResults) {
    StartTray();
    HWND main = Main();
    // Zeroed, so hwndInsertAfter is null and the handler has no window whose title it could
    // compare. The case after it passes no record at all, and the handler must not read through
    // that null.
    WINDOWPOS position{};
    position.hwnd = main;
    position.flags = SWP_NOMOVE | SWP_NOSIZE;
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
    } cases[] = {
        {"paint", WM_PAINT, 0, 0, 1},
        {"setting change", WM_SETTINGCHANGE, 0, 0, 1},
        {"position without insert-after", WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position), 0},
        {"position without a record", WM_WINDOWPOSCHANGED, 0, 0, 0},
        {"unknown command", WM_COMMAND, 40000, 0, 0},
        {"tray tap-down", kTrayMessage, kTrayIcon, WM_LBUTTONDOWN, 0},
        {"activate", WM_ACTIVATE, WA_INACTIVE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SendMessageW(main, c.message, c.wParam, c.lParam), c.result);
    }
    // The window has been hidden since the start, and none of these messages may show it.
    EXPECT_FALSE(IsWindowVisible(main));
}

TEST_F(UiTest, ListCommandsCountOnlyWhenTheChoiceEnds) {
    StartTray();
    HWND main = Main();
    struct Case {
        int list;
        int entry;
        std::u16string key;
    } cases[] = {{kActionList, 12, u"1"}, {kSpeedList, 0, u"Speed"}, {kCursorList, 5, u"Cursor"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // CB_SETCURSEL sends the parent no notification, so the handler hears of the choice only
        // through the commands sent below.
        SendMessageW(Item(c.list), CB_SETCURSEL, c.entry, 0);
        // Each of these codes must leave the slot unwritten. The choice is already set in the
        // list, so a handler that ignored the code would store it here and fail.
        for (WORD code : {WORD(CBN_SELCHANGE), WORD(CBN_DROPDOWN), WORD(CBN_CLOSEUP), WORD(CBN_SELENDCANCEL), WORD(0)}) {
            SendMessageW(main, WM_COMMAND, MAKEWPARAM(c.list, code), static_cast<LPARAM>(Item(c.list).value));
            EXPECT_FALSE(Slot(c.key)) << code;
        }
        SendMessageW(main, WM_COMMAND, MAKEWPARAM(c.list, CBN_SELENDOK), static_cast<LPARAM>(Item(c.list).value));
        // The slot holds the entry's index. For the speed list that is 0, which must be stored as
        // a value and is not the same as an empty slot.
        EXPECT_EQ(Slot(c.key), std::optional<DWORD>(c.entry));
    }
    // The button list shows a button's action only on the end of a choice too.
    SendMessageW(Item(kButtonList), CB_SETCURSEL, 4, 0);
    // The action list still shows entry 12, chosen in the first case above. Its text changes to
    // the fourth-index button's action only when CBN_SELENDOK arrives.
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(kButtonList, CBN_SELCHANGE), 0);
    EXPECT_EQ(Text(kActionList), u"Reset Device");
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(kButtonList, CBN_SELENDOK), 0);
    EXPECT_EQ(Text(kActionList), u"Scroll Up");
}

class OtherWindow {
public:
    explicit OtherWindow(const char16_t* title) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"UiTestOther";
        // Every instance registers the same class. After the first, the call fails because the
        // class exists; the result is ignored and the window is created from the earlier
        // registration.
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, u"UiTestOther", title, WS_VISIBLE, 0, 26, 240, 100, nullptr, nullptr, nullptr,
                               nullptr);
    }
    ~OtherWindow() { DestroyWindow(hwnd); }
    HWND hwnd;
};

TEST_F(UiTest, PlacedBehindTheDesktopTheWindowHidesButOnlyForTheExactTitle) {
    StartTray();
    ShowPage();
    HWND main = Main();
    struct Case {
        const char16_t* title;
        bool hides;
    } cases[] = {{u"desktop", false}, {u"DESKTOP", false}, {u"Desktop ", false}, {u"Today", false},
                 {u"Desktop", true}};
    for (const Case& c : cases) {
        // The title is a bare pointer, so its length is counted to find the end. Each character is
        // narrowed by itself, which works because the titles are plain ASCII.
        SCOPED_TRACE(std::string(c.title, c.title + std::char_traits<char16_t>::length(c.title)));
        OtherWindow other(c.title);
        ASSERT_TRUE(other.hwnd);
        // Starts each case from a visible window; one that was already hidden would satisfy the
        // hiding case without having done anything.
        ShowWindow(main, SW_SHOW);
        // Puts the main window directly behind the other one. With the move and size flags set,
        // only the stacking order changes.
        SetWindowPos(main, other.hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // The title of this thread's window is read by sending to it.
        ce::probe::RunUntil([&] { return ce::testing::PumpMessages() >= 0 && !IsWindowVisible(main); }, 200);
        // Where the window must stay, the wait above runs its full 200 ms, so it has had time to
        // hide wrongly. PumpMessages is part of the condition so that this thread keeps answering
        // the request for the title; without it that request would go unanswered while the test
        // polls.
        EXPECT_EQ(IsWindowVisible(main) == FALSE, c.hides);
    }
    // The shell's own desktop.
    ShowWindow(main, SW_SHOW);
    SetWindowPos(main, GetDesktopWindow(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ce::probe::RunUntil([&] { return ce::testing::PumpMessages() >= 0 && !IsWindowVisible(main); }, 200);
    EXPECT_FALSE(IsWindowVisible(main));
}

TEST_F(UiTest, HideKeepsServiceRunning) {
    ReadyMouse();
    SetSlot("ShowTray", 1);
    StartTray();
    ShowPage();
    SendMessageW(Main(), WM_COMMAND, kHide, 0);
    EXPECT_FALSE(IsWindowVisible(Main()));
    // Five seconds leave room for a stop that comes late. No Stop line may appear, and a Start
    // button that is still disabled shows that the page regards the service as running.
    ce::probe::RunFor(5000);
    EXPECT_EQ(Count("Stop::"), 0u);
    EXPECT_FALSE(Enabled(kStart));
}

TEST_F(UiTest, HelpOpensTheHelpPageInTheBrowser) {
    std::ifstream in(std::string(WANDERPAD_SOURCE_DIR) + "/image/Help/help.html", std::ios::binary);
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(page.empty());
    ASSERT_TRUE(PutDeviceFile(u"\\Program Files\\Wanderpad\\Help\\help.html", page));
    StartTray();
    SendMessageW(Main(), WM_COMMAND, kMenuHelp, 0);
    ASSERT_TRUE(ce::probe::RunUntil([] { return FindWindowW(ce::probe::kBrowserClass, nullptr) != nullptr; }, 2000));
    auto launches = Events("launch");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].Text("file"), "\\windows\\iexplore.exe");
    // The path says help where the file was stored under Help, so opening it depends on file names
    // being matched without regard to case.
    EXPECT_EQ(launches[0].Text("params"), "\\Program Files\\Wanderpad\\help\\help.html");
    auto opened = Events("browser");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].Text("title"), "Wanderpad Help");
    HWND browser = FindWindowW(ce::probe::kBrowserClass, u"Wanderpad Help");
    ASSERT_TRUE(browser);
    EXPECT_EQ(GetForegroundWindow(), browser);
    // A page without text becomes an empty string, so the search below fails as an ordinary
    // expectation instead of reading an empty optional.
    std::u16string text = ce::probe::BrowserPageText(browser).value_or(u"");
    EXPECT_NE(text.find(u"Pair the mouse in Settings > Connections > Bluetooth."), std::u16string::npos);
    // No angle bracket may remain: the browser must have interpreted the tags, not shown them as
    // text.
    EXPECT_EQ(text.find(u"<"), std::u16string::npos);
}

TEST_F(UiTest, DestroyingTheWindowRemovesTheIconAndEndsTheProgram) {
    for (bool icon : {true, false}) {
        SCOPED_TRACE(icon ? "icon shown" : "no icon");
        // The events are read per round, so the first round's delete must not be there to answer
        // for the second.
        device().TraceLog().Clear();
        SetSlot("AutoStart", icon ? 1 : 0);
        uint32_t pid = StartTray();
        ASSERT_EQ(TrayIcons().size(), icon ? 1u : 0u);
        PostMessageW(Main(), WM_CLOSE, 0, 0);
        EXPECT_EQ(ce::probe::WaitForExit(pid, 3000), 0);
        EXPECT_FALSE(Main());
        EXPECT_TRUE(ce::probe::NotifyIcons().empty());
        auto tray = Events("tray");
        ASSERT_FALSE(tray.empty());
        EXPECT_EQ(tray.back().Text("op"), "delete") << "asked whether or not the icon was shown";
        EXPECT_EQ(tray.back().Number("id"), kTrayIcon);
        // The delete is requested in both rounds, and its outcome tells them apart: true when
        // there was an icon to remove, false when there was none.
        EXPECT_EQ(std::get<bool>(tray.back().Find("ok")->value), icon);
        std::string log = Log();
        // Searching from the end finds the latest of each line, so the order compared below is
        // that of the most recent teardown.
        size_t terminate = log.rfind("terminate app!"), quit = log.rfind("sending wm_quit");
        ASSERT_NE(terminate, std::string::npos);
        ASSERT_NE(quit, std::string::npos);
        EXPECT_LT(terminate, quit);
    }
}

}  // namespace
