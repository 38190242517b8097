// The drop-down combo box: its entries, the selection and its text, and the list a tap drops
// down, with the notifications in the device's order.
#include "tests/controls/controls_fixture.h"

namespace {

using controls_test::Commands;
using controls_test::ControlsTest;

// Combo boxes are made with known entries in the fixture's parent window and driven by messages,
// taps or keys. The tests then compare the box's answers, the pixels on the screen and the codes
// the parent noted. Those codes gather in the shared Commands() list, which SetUp empties and
// Codes(820) filters by control id, so a tap made early in a test still counts at its end. The
// open list is a window of its own and has to be looked up after the tap that opens it. Tap
// positions inside it follow from Scale(): rows of 16 units within a border of one.
constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST;
// The tests rely on these positions: index 2 is 0.5X, 3 is 0.75X and 10 is 8X, so a new entry in
// the middle shifts their expected texts.
const WCHAR* const kSpeeds[] = {u"0.1X", u"0.25X", u"0.5X", u"0.75X", u"1X", u"1.5X",
                                u"2X",   u"3X",    u"4X",   u"6X",    u"8X"};

class ComboTest : public ControlsTest {
protected:
    // count must not exceed the 11 entries of kSpeeds, since the loop indexes the array without a
    // check. The last argument of Make, 100, is the height of the box together with its dropped
    // list, not of the closed box.
    HWND MakeSpeeds(int count = 11) {
        HWND combo = Make(u"combobox", u"", kStyle, 820, 159, 155, 72, 100);
        for (int i = 0; i < count; ++i) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kSpeeds[i]));
        Pump();
        return combo;
    }
    // Searches by class name alone and returns null while no list is open, so the same call proves
    // both opening and closing.
    static HWND OpenList() { return FindWindowW(u"ComboLBox", nullptr); }
    static std::u16string Text(HWND hwnd) {
        WCHAR buffer[64];
        // The length returned leaves out the terminator, and 0 gives an empty string, which is how
        // a box without a selection reads.
        int n = GetWindowTextW(hwnd, buffer, 64);
        return std::u16string(buffer, n);
    }
};

TEST_F(ComboTest, EntriesKeepTheirOrderAndTheTextIsTheSelectedEntry) {
    HWND combo = MakeSpeeds();
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 11);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(combo), u"");
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(combo), u"0.5X");
    WCHAR entry[32];
    // The result is the length without the terminator, 2 for "8X". Index 10 is the last entry, so
    // 11 below is the first one out of range.
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 10, reinterpret_cast<LPARAM>(entry)), 2);
    EXPECT_EQ(std::u16string(entry), u"8X");
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 11, reinterpret_cast<LPARAM>(entry)), CB_ERR);
    // A value outside the list (a stored -1) leaves no selection.
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(combo), u"");
    // An entry is selected first so that the empty text afterwards shows that the reset dropped
    // the selection along with the entries.
    SendMessageW(combo, CB_SETCURSEL, 4, 0);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Text(combo), u"");
    EXPECT_TRUE(Commands().empty());  // nothing a program does is notified
}

// Sorting and finding ignore case as _wcsicmp does, accented letters included.
TEST_F(ComboTest, SortingAndFindingFoldCaseAsTheRuntimeCompares) {
    HWND combo = Make(u"combobox", u"", kStyle | CBS_SORT, 820, 159, 155, 72, 101);
    for (const WCHAR* text : {u"\u00C9lan", u"alpha", u"Zeta", u"\u00E9cole"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    const std::u16string sorted[] = {u"alpha", u"Zeta", u"\u00E9cole", u"\u00C9lan"};
    for (int i = 0; i < 4; ++i) {
        WCHAR entry[32];
        // A failed read returns CB_ERR, which is negative, and would leave the buffer unset, so
        // the test stops before comparing it.
        ASSERT_GT(SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry)), 0);
        EXPECT_EQ(std::u16string(entry), sorted[i]);
    }
    // A start index of -1 makes the search cover the list from its first entry.
    auto find = [combo](UINT message, const WCHAR* text) {
        return SendMessageW(combo, message, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    };
    EXPECT_EQ(find(CB_FINDSTRINGEXACT, u"\u00E9LAN"), 3);
    EXPECT_EQ(find(CB_FINDSTRING, u"\u00C9C"), 2);
    EXPECT_EQ(find(CB_FINDSTRINGEXACT, u"\u00C9"), CB_ERR);
}

TEST_F(ComboTest, TheClosedBoxIsOneLineHighAndTheListHasTheHeightGiven) {
    HWND combo = MakeSpeeds();
    int s = Scale();
    RECT r{};
    GetWindowRect(combo, &r);
    EXPECT_EQ(r.bottom - r.top, 20 * s);
    EXPECT_EQ(r.right - r.left, 72 * s);
    TapCentre(combo);
    HWND list = OpenList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    RECT l{};
    GetWindowRect(list, &l);
    EXPECT_EQ(l.top, r.bottom);
    EXPECT_EQ(l.left, r.left);
    // The list is cut to whole rows, so the total may fall short of 100 by less than one row. At
    // scale 1 the box takes 20 and four rows with their border 4 * 16 + 2 = 66, together 86; a
    // fifth row would make 102.
    EXPECT_LE(r.bottom - r.top + l.bottom - l.top, 100 * s);
    EXPECT_GT(r.bottom - r.top + l.bottom - l.top, 100 * s - 16 * s);
    // More entries than rows: a scroll bar at the right, in grey, with black arrows.
    RECT bar{l.right - 14 * s, l.top + 14 * s, l.right - s, l.bottom - 14 * s};
    // The rectangle leaves out the border and the arrow at each end. Either grey counts, and more
    // than half the area must be grey.
    EXPECT_GT(CountColourIn(bar, RGB(0xE0, 0xE0, 0xE0)) + CountColourIn(bar, RGB(0x80, 0x80, 0x80)),
              (bar.right - bar.left) * (bar.bottom - bar.top) / 2);
    EXPECT_EQ(Codes(820), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN}));
}

TEST_F(ComboTest, ATapOnAnEntryChoosesItThenSelEndOk) {
    HWND combo = MakeSpeeds();
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    TapCentre(combo);
    HWND list = OpenList();
    ASSERT_TRUE(list);
    RECT l{};
    GetWindowRect(list, &l);
    int s = Scale();
    // The list opens from its first entry, with the selected one in view: row 3 is 0.75X.
    EXPECT_EQ(SendMessageW(combo, CB_GETTOPINDEX, 0, 0), 0);
    // Down past the border, three full rows and half a row: at scale 1 that is 1 + 48 + 8 = 57
    // below the top, the middle of row 3.
    Tap(l.left + 10 * s, l.top + s + 3 * 16 * s + 8 * s);
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(Text(combo), u"0.75X");
    // CB_SETCURSEL added no code of its own, so the sequence starts with the tap that gave the box
    // the focus.
    EXPECT_EQ(Codes(820), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(ComboTest, ATapOutsideClosesTheListWithSelEndCancel) {
    HWND combo = MakeSpeeds();
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    TapCentre(combo);
    ASSERT_TRUE(OpenList());
    // A point well to the left of the box and its list; the selection made before has to survive.
    Tap(20, 60);
    EXPECT_FALSE(OpenList());
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Codes(820), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboTest, TheScrollBarShowsLaterEntries) {
    HWND combo = MakeSpeeds();
    TapCentre(combo);
    HWND list = OpenList();
    ASSERT_TRUE(list);
    EXPECT_EQ(SendMessageW(combo, CB_GETTOPINDEX, 0, 0), 0);
    RECT l{};
    GetWindowRect(list, &l);
    int s = Scale();
    Tap(l.right - 7 * s, l.bottom - 7 * s);  // the down arrow
    EXPECT_EQ(SendMessageW(combo, CB_GETTOPINDEX, 0, 0), 1);
    // The same spot would have chosen 0.1X before the scroll, so the text proves that hits count
    // from the top index.
    Tap(l.left + 10 * s, l.top + s + 8 * s);  // the first row now shows 0.25X
    EXPECT_EQ(Text(combo), u"0.25X");
}

TEST_F(ComboTest, AFewEntriesGetAShortListWithoutAScrollBar) {
    HWND combo = MakeSpeeds(2);
    TapCentre(combo);
    HWND list = OpenList();
    ASSERT_TRUE(list);
    RECT l{};
    GetWindowRect(list, &l);
    int s = Scale();
    // Two rows of 16 and the border at top and bottom, 34 at scale 1, although the height given to
    // Make would allow more.
    EXPECT_EQ(l.bottom - l.top, 2 * 16 * s + 2 * s);
    RECT bar{l.right - 14 * s, l.top + s, l.right - s, l.bottom - s};
    EXPECT_EQ(CountColourIn(bar, RGB(0xE0, 0xE0, 0xE0)), 0);
}

TEST_F(ComboTest, KeysStepThroughTheEntriesOfTheFocusedBox) {
    HWND combo = MakeSpeeds();
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    SetFocus(combo);
    // Cleared after SetFocus so that the focus notification stays out of the codes compared below.
    Commands().clear();
    keybd_event(VK_DOWN, 0, 0, 0);
    keybd_event(VK_DOWN, 0, KEYEVENTF_KEYUP, 0);
    ce::probe::RunFor(20);
    Pump();
    EXPECT_EQ(Text(combo), u"0.75X");
    EXPECT_EQ(Codes(820), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK}));
}

TEST_F(ComboTest, ADisabledBoxDoesNotOpen) {
    HWND combo = MakeSpeeds();
    EnableWindow(combo, FALSE);
    TapCentre(combo);
    EXPECT_FALSE(OpenList());
    EXPECT_TRUE(Codes(820).empty());
    // Black must be missing from the whole window rectangle, so frame and arrow count as well as
    // text.
    EXPECT_EQ(CountColour(combo, RGB(0, 0, 0)), 0);
}

}  // namespace

namespace {

class ComboKeysTest : public controls_test::ControlsTest {};

TEST_F(ComboKeysTest, KeysMoveThroughTheOpenListAndTheActionKeyChooses) {
    HWND combo = Make(u"combobox", u"", kStyle, 820, 159, 155, 72, 100);
    for (const WCHAR* s : kSpeeds) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    TapCentre(combo);
    ASSERT_TRUE(FindWindowW(u"ComboLBox", nullptr));
    // Down moves the highlight from entry 2 to entry 3 and Return takes it. Each key is released
    // and its messages are pumped before the next, so Return meets the moved highlight.
    for (BYTE vk : {BYTE(VK_DOWN), BYTE(VK_RETURN)}) {
        keybd_event(vk, 0, 0, 0);
        ce::probe::RunFor(50);
        keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
        ce::probe::RunFor(20);
        Pump();
    }
    EXPECT_FALSE(FindWindowW(u"ComboLBox", nullptr));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(Codes(820), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
}

}  // namespace
