// Buttons, check boxes, group boxes and labels: what a tap does, what the parent hears, and
// how they look enabled and disabled.
#include "tests/controls/controls_fixture.h"

namespace {

using controls_test::Command;
using controls_test::Commands;
using controls_test::ControlsTest;

// Creates real controls in a parent window, taps or types on them, and checks both the
// notifications that the parent recorded and the pixels on the screen. Make builds a control, the
// tap helpers and Pump let input and painting happen, and Commands and Codes return what the
// parent heard so far. Looks are judged by counting pixels: black for enabled text, grey for
// disabled. Commands accumulate over a test, so the counts include earlier taps.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);

TEST_F(ControlsTest, ATapOnACheckBoxTogglesItBeforeTheParentHearsBnClicked) {
    HWND box = Make(u"button", u"Show", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 801, 10, 25, 200, 20);
    ASSERT_TRUE(box);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    TapCentre(box);
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0], (Command{801, BN_CLICKED, 0}));
    // checkThen is the box's state as the parent found it while handling the notification. It is
    // already checked, so a parent may read the box in its BN_CLICKED handler.
    EXPECT_EQ(Commands()[0].checkThen, static_cast<UINT>(BST_CHECKED));
    TapCentre(box);
    ASSERT_EQ(Commands().size(), 2u);
    EXPECT_EQ(Commands()[1].checkThen, static_cast<UINT>(BST_UNCHECKED));
    // Setting the state is silent.
    SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 801), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Commands().size(), 2u);
}

TEST_F(ControlsTest, APushButtonClicksOnlyWhenTheStylusIsLiftedOnIt) {
    HWND button = Make(u"button", u"Start", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 803, 10, 205, 63, 20);
    POINT c = Centre(button);
    Down(c.x, c.y);
    EXPECT_TRUE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // 63 * 20 / 2 = 630, half of the area asked for. Black text alone would not come near that, so
    // the face itself must be dark.
    EXPECT_GT(CountColour(button, kBlack), 63 * 20 / 2);  // drawn pushed in: dark
    // The button reaches about 31 to the side of its centre and 10 below it, so this point lies
    // well outside.
    Up(c.x + 100, c.y + 60);                                  // slid off first
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    Tap(c.x, c.y);
    EXPECT_EQ(Codes(803), (std::vector<int>{BN_CLICKED}));
    EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), BST_UNCHECKED);  // a push button has no check
}

TEST_F(ControlsTest, TheFocusedButtonClicksOnTheActionKey) {
    HWND button = Make(u"button", u"Start", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 803, 10, 205, 63, 20);
    SetFocus(button);
    keybd_event(VK_RETURN, 0, 0, 0);
    keybd_event(VK_RETURN, 0, KEYEVENTF_KEYUP, 0);
    // The device first needs time to deliver the keys, then Pump handles them in this thread.
    ce::probe::RunFor(20);
    Pump();
    EXPECT_EQ(Codes(803), (std::vector<int>{BN_CLICKED}));
}

// A control becomes disabled in one of two ways: by WS_DISABLED at creation, or by EnableWindow
// once it has been shown. disableLater picks the second.
struct DisabledCase {
    const char* what;
    DWORD style;
    bool disableLater;
};

class DisabledTest : public ControlsTest, public ::testing::WithParamInterface<DisabledCase> {};

TEST_P(DisabledTest, ADisabledControlIsGreyAndIgnoresTaps) {
    const DisabledCase& c = GetParam();
    HWND control = Make(u"button", u"Stop", WS_CHILD | WS_VISIBLE | c.style, 804, 10, 230, 63, 20);
    if (c.disableLater) {
        // Shows that there was black text to lose, so the zero counted after disabling means
        // something.
        EXPECT_GT(CountColour(control, kBlack), 0);
        EnableWindow(control, FALSE);
        Pump();
    }
    EXPECT_FALSE(IsWindowEnabled(control));
    EXPECT_EQ(CountColour(control, kBlack), 0) << c.what;  // nothing is drawn in black
    EXPECT_GT(CountColour(control, kGrey), 20) << c.what;
    TapCentre(control);
    EXPECT_TRUE(Commands().empty()) << c.what;
    EXPECT_EQ(SendMessageW(control, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EnableWindow(control, TRUE);
    Pump();
    EXPECT_GT(CountColour(control, kBlack), 0) << c.what;
    TapCentre(control);
    // Exactly one click: the tap made while the control was disabled is dropped, not kept until it
    // is enabled.
    EXPECT_EQ(Codes(804), (std::vector<int>{BN_CLICKED})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Kinds, DisabledTest,
                         ::testing::Values(DisabledCase{"push, created disabled", BS_PUSHBUTTON | WS_DISABLED, false},
                                           DisabledCase{"push, EnableWindow", BS_PUSHBUTTON, true},
                                           DisabledCase{"check box, created disabled",
                                                        BS_AUTOCHECKBOX | WS_DISABLED, false},
                                           DisabledCase{"check box, EnableWindow", BS_AUTOCHECKBOX, true}));

TEST_F(ControlsTest, GroupBoxesAndLabelsLetTapsThroughAndShowTheirText) {
    HWND group = Make(u"button", u"Configuration", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 1991, 5, 5, 230, 65);
    HWND label = Make(u"static", u"Select Mouse Button", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 805, 8, 45, 147, 20);
    // Behind the group box in z-order, as a page made in that order has it.
    HWND box = Make(u"button", u"Show Tray icon", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 801, 10, 25, 200, 20);
    ASSERT_TRUE(group && label && box);
    BringWindowToTop(label);  // shown in front of its group, as a page brings its labels
    Pump();
    // The box spans 10 to 210 across and 25 to 45 down, wholly inside the group's 5 to 235 and 5
    // to 70. The group lies in front, so this click arrives only if the group lets the tap pass.
    TapCentre(box);
    EXPECT_EQ(Codes(801), (std::vector<int>{BN_CLICKED}));
    TapCentre(label);
    EXPECT_TRUE(Codes(805).empty());
    RECT g{};
    GetWindowRect(group, &g);
    int s = Scale();
    // A strip along the top edge where the caption is drawn, scaled from layout units to pixels.
    RECT caption{g.left + 6 * s, g.top, g.left + 90 * s, g.top + 12 * s};
    EXPECT_GT(CountColourIn(caption, kBlack), 10);
    EXPECT_GT(CountColour(label, kBlack), 10);
    HWND item = GetDlgItem(parent_, 1991);
    EXPECT_EQ(item, group);
}

// The parent clips its children, so a group box that left its inside unpainted would keep
// whatever the screen held there.
TEST_F(ControlsTest, AGroupBoxPaintsItsInsideOverWhatTheScreenHeld) {
    HDC screen = GetDC(nullptr);
    RECT all{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Painted straight onto the screen before the group exists, so red left inside it later marks
    // a spot that the group did not paint.
    FillRect(screen, &all, red);
    DeleteObject(red);
    ReleaseDC(nullptr, screen);
    HWND group = Make(u"button", u"Status", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 1992, 5, 5, 230, 75);
    ASSERT_TRUE(group);
    Pump();
    RECT g{};
    GetWindowRect(group, &g);
    EXPECT_EQ(CountColourIn(g, RGB(255, 0, 0)), 0);
}

TEST_F(ControlsTest, AWrappingLabelBreaksItsLineAndANoWrapLabelDoesNot) {
    const WCHAR* text = u"Start Wanderpad automatically every time";
    HWND wrap = Make(u"static", text, WS_CHILD | WS_VISIBLE | SS_LEFT, 1, 5, 100, 60, 60);
    HWND nowrap = Make(u"static", text, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 2, 80, 100, 60, 60);
    RECT a{}, b{};
    GetWindowRect(wrap, &a);
    GetWindowRect(nowrap, &b);
    int s = Scale();
    // Both areas start 20 units below the top, under the first line of text. The text is too long
    // for a width of 60, so the wrapping label has more lines there, while the other cuts its
    // single line off.
    RECT lowerA{a.left, a.top + 20 * s, a.right, a.bottom}, lowerB{b.left, b.top + 20 * s, b.right, b.bottom};
    EXPECT_GT(CountColourIn(lowerA, kBlack), 10);
    EXPECT_EQ(CountColourIn(lowerB, kBlack), 0);
}

// EnableWindow from a thread that does not own the control: the call is sent, and the
// owner's thread handles it while it waits for messages.
DWORD DisableFromWorker(LPVOID arg) {
    EnableWindow(*static_cast<HWND*>(arg), FALSE);
    return 0;
}

TEST_F(ControlsTest, EnableWindowFromAnotherThreadIsHandledByTheOwner) {
    HWND button = Make(u"button", u"Start", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 803, 10, 205, 63, 20);
    HANDLE worker = CreateThread(nullptr, 0, DisableFromWorker, &button, 0, nullptr);
    // The worker's EnableWindow returns only after this thread has handled the sent messages. A
    // blocking wait here could leave both threads waiting for each other, so the test polls with a
    // timeout of 0 and pumps on each round.
    ASSERT_TRUE(ce::probe::RunUntil([&] {
        Pump();
        return WaitForSingleObject(worker, 0) == WAIT_OBJECT_0;
    }, 1000));
    CloseHandle(worker);
    Pump();
    EXPECT_FALSE(IsWindowEnabled(button));
    EXPECT_EQ(CountColour(button, kBlack), 0);
    TapCentre(button);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(ControlsTest, MoveWindowRepaintsOnlyWhenAsked) {
    HWND group = Make(u"button", u"Status", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 1992, 0, 0, 0, 0);
    RECT update{};
    ASSERT_TRUE(MoveWindow(group, 5, 185, 230, 75, FALSE));
    // The move takes effect at once, but FALSE leaves nothing marked for repainting.
    EXPECT_FALSE(GetUpdateRect(group, &update, FALSE));
    RECT r{};
    GetWindowRect(group, &r);
    POINT origin{0, 0};
    // GetWindowRect answers in screen coordinates, while MoveWindow took them relative to the
    // parent's client area.
    ClientToScreen(parent_, &origin);
    EXPECT_EQ(r.left - origin.x, 5);
    EXPECT_EQ(r.top - origin.y, 185);
    EXPECT_EQ(r.right - r.left, 230);
    ASSERT_TRUE(MoveWindow(group, 240, 5, 75, 175, TRUE));
    EXPECT_TRUE(GetUpdateRect(group, &update, FALSE));
    Pump();
    EXPECT_FALSE(GetUpdateRect(group, &update, FALSE));
}

TEST_F(ControlsTest, BringWindowToTopPutsAControlInFrontOfItsSiblings) {
    HWND first = Make(u"button", u"A", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 1, 10, 10, 50, 20);
    HWND second = Make(u"button", u"B", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 2, 10, 10, 50, 20);
    EXPECT_EQ(GetWindow(parent_, GW_CHILD), first);  // a new child goes behind
    // Both buttons fill the same rectangle, so a tap on the second one's centre lands on the
    // first, which is in front.
    TapCentre(second);
    EXPECT_EQ(Codes(1).size(), 1u);
    ASSERT_TRUE(BringWindowToTop(second));
    EXPECT_EQ(GetWindow(parent_, GW_CHILD), second);
    TapCentre(second);
    EXPECT_EQ(Codes(2).size(), 1u);
}

TEST_F(ControlsTest, DestroyingThePageLeavesNoWindowOrDrawingObjectBehind) {
    // The parent window already exists and is part of this count.
    auto before = ce::probe::LiveObjectsOf(GetCurrentProcessId());
    HWND box = Make(u"button", u"Show", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 801, 10, 25, 200, 20);
    Make(u"static", u"Label", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 805, 8, 100, 147, 20);
    Make(u"combobox", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 817, 9, 115, 147, 100);
    // The tap makes the box repaint in its new state, so drawing objects left over from painting
    // would show in the next count.
    TapCentre(box);
    auto during = ce::probe::LiveObjectsOf(GetCurrentProcessId());
    EXPECT_EQ(during.windows, before.windows + 3);
    EXPECT_EQ(during.gdiObjects, before.gdiObjects);  // painting gave back what it made
    DestroyWindow(parent_);
    Pump();
    auto after = ce::probe::LiveObjectsOf(GetCurrentProcessId());
    // The three controls are gone along with the parent, and the parent was in the first count,
    // hence one fewer than before.
    EXPECT_EQ(after.windows, before.windows - 1);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
}

}  // namespace
