// The one-line edit control: its text as programs and other threads read it, typing through
// the keyboard, the caret and the selection, the limits, the read-only line, and how it looks.
#include "platform/probe/window_probe.h"
#include "tests/controls/controls_fixture.h"

namespace {

using controls_test::Commands;
using controls_test::ControlsTest;

// The pixel checks compare these three exactly: black for the border, the caret and the ink, white
// for the paper of an editable line, grey for the paper of a read-only one.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kReadOnlyGrey = RGB(0xC0, 0xC0, 0xC0);
// MakeEdit gives this id to each edit it makes and EditCodes asks for codes by it, so two edits
// made in one test share one record. A test that makes a second edit and looks at codes has to
// clear Commands() in between.
constexpr int kId = 504;

// Drives the control in two ways: messages sent straight to its window, and keys injected through
// keybd_event, which go to whichever window has the focus. A test must therefore call SetFocus
// before Key or Type. Results are read back as text, selection, notification codes and screen
// pixels.
class EditTest : public ControlsTest {
protected:
    HWND MakeEdit(DWORD style, const WCHAR* text = u"", int width = 200, int height = 20) {
        return Make(u"edit", text, WS_CHILD | WS_VISIBLE | style, kId, 10, 40, width, height);
    }

    // A key pressed and released on the device's keyboard, and what follows handled.
    static void Key(BYTE vk, bool shift = false) {
        // Shift goes down before the key and comes up after it, so the key is translated while
        // Shift is held; that gives capitals, and marks text with the arrow keys.
        if (shift) keybd_event(VK_SHIFT, 0, 0, 0);
        keybd_event(vk, 0, 0, 0);
        keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
        if (shift) keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
        // Injected keys arrive as input, not as a direct call, so the device runs a little first
        // and Pump then handles the messages that have come in.
        ce::probe::RunFor(10);
        Pump();
    }
    // Letters, digits and blanks typed key by key (capitals with Shift).
    static void Type(const char* text) {
        // The virtual-key code of a letter is its capital's ASCII code, and that of a digit is the
        // digit's own: 'a' (97) less 32 is 65, the A key. Other characters must stay out of
        // `text`: '.' is 46, which as a key code is VK_DELETE.
        for (const char* c = text; *c; ++c) {
            if (*c >= 'a' && *c <= 'z')
                Key(static_cast<BYTE>(*c - 32));
            else if (*c >= 'A' && *c <= 'Z')
                Key(static_cast<BYTE>(*c), true);
            else
                Key(static_cast<BYTE>(*c == ' ' ? VK_SPACE : *c));
        }
    }

    // The buffer holds 511 characters and the terminator, so a longer text would come back cut. A
    // length of 0 gives an empty string.
    static std::u16string TextOf(HWND edit) {
        WCHAR buffer[512];
        int n = GetWindowTextW(edit, buffer, 512);
        return std::u16string(buffer, static_cast<size_t>(n));
    }
    static std::pair<DWORD, DWORD> Selection(HWND edit) {
        // 99 is a start value that no test expects, so a control that left the two positions
        // unwritten would fail the comparison instead of passing as 0, 0.
        DWORD start = 99, end = 99;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    // Keeps the order of the codes but drops the others, such as EN_SETFOCUS, so that giving the
    // control the focus does not upset the exact counts and sequences the tests compare.
    std::vector<int> EditCodes() const {
        std::vector<int> out;
        for (int code : Codes(kId))
            if (code == EN_CHANGE || code == EN_UPDATE || code == EN_MAXTEXT) out.push_back(code);
        return out;
    }
    static RECT ClientOnScreen(HWND hwnd) {
        RECT r{};
        GetClientRect(hwnd, &r);
        // A RECT is laid out as two POINTs, so a count of 2 converts both corners; the null target
        // window stands for the screen.
        MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // The darkest grey level (0 black .. 255 white) among the pixels of `r`.
    static int Darkest(const RECT& r) {
        // Starts at white, so an area without pixels gives 255. The smallest of the three channels
        // counts, which makes a strong colour dark too: RGB(0, 0, 255) gives 0.
        int darkest = 255;
        for (COLORREF p : ce::probe::ScreenPixels(r))
            darkest = std::min({darkest, int(GetRValue(p)), int(GetGValue(p)), int(GetBValue(p))});
        return darkest;
    }
    // The pixels of a band of the client area that are not the background.
    static int InkIn(HWND edit, int fromX, int toX, COLORREF paper) {
        // Area less paper: a band 12 wide in a client area 20 high has 240 pixels, and with 200 of
        // them in the paper colour the ink is 40. Anything not exactly `paper` counts, the caret
        // and blended letter edges included.
        RECT c = ClientOnScreen(edit);
        return static_cast<int>(c.bottom - c.top) * (toX - fromX) -
               CountColourIn(RECT{c.left + fromX, c.top, c.left + toX, c.bottom}, paper);
    }
};

TEST_F(EditTest, ItsTextIsTheSameThroughEveryWayOfReadingIt) {
    // Text given at creation must not be reported: the codes compared further down hold a single
    // EN_UPDATE and EN_CHANGE pair, which belongs to SetWindowTextW.
    HWND edit = MakeEdit(ES_AUTOHSCROLL, u"first");
    ASSERT_TRUE(edit);
    EXPECT_EQ(TextOf(edit), u"first");
    EXPECT_TRUE(SetWindowTextW(edit, u"\\windows\\cplmain.cpl,2"));
    Pump();
    EXPECT_EQ(TextOf(edit), u"\\windows\\cplmain.cpl,2");
    // Each doubled backslash in the literal is one character: 8 for \windows, 12 for \cplmain.cpl
    // and 2 for the rest make 22, without the terminator.
    EXPECT_EQ(GetWindowTextLengthW(edit), 22);
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 22);
    WCHAR small[5];
    // The size passed in counts the terminator and the result does not: room for 5 takes 4
    // characters and the closing null.
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 5, reinterpret_cast<LPARAM>(small)), 4);
    EXPECT_EQ(std::u16string(small), u"\\win");
    // What the window list shows (another thread's view) follows the control.
    auto seen = ce::probe::Window(edit);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->text, u"\\windows\\cplmain.cpl,2");
    // Setting the text tells the parent, puts the caret at the start and clears the mark.
    EXPECT_EQ(EditCodes(), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{0, 0}));
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    SendMessageW(edit, WM_SETTEXT, 0, 0);  // no text: empty
    EXPECT_EQ(GetWindowTextLengthW(edit), 0);
}

TEST_F(EditTest, TypingGoesInAtTheCaretAndTellsTheParentEachTime) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL);
    SetFocus(edit);
    Pump();
    Type("Ab 1");
    EXPECT_EQ(TextOf(edit), u"Ab 1");
    EXPECT_EQ(EditCodes().size(), 8u);  // EN_UPDATE and EN_CHANGE for each character
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    // The caret stands after the last typed character, so Backspace takes the "1".
    Key(VK_BACK);
    EXPECT_EQ(TextOf(edit), u"Ab ");
    // Home puts the caret at 0 and Right at 1, so "x" lands between "A" and "b" and leaves the
    // caret at 2. Delete then removes the character after the caret, the "b".
    Key(VK_HOME);
    Key(VK_RIGHT);
    Type("x");
    EXPECT_EQ(TextOf(edit), u"Axb ");
    Key(VK_DELETE);
    EXPECT_EQ(TextOf(edit), u"Ax ");
    // From the end, position 3, two steps left carry the caret to 1 while the other end of the
    // mark stays at 3. EM_GETSEL reports the lower position first, whichever end the caret is on.
    Key(VK_END);
    Key(VK_LEFT, true);  // Shift+Left marks the last character
    Key(VK_LEFT, true);
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{1, 3}));
    Type("Y");  // typing replaces the mark
    EXPECT_EQ(TextOf(edit), u"AY");
    // Keys that type no character in a line: Return, Tab, Escape.
    Key(VK_RETURN);
    Key(VK_TAB);
    Key(VK_ESCAPE);
    EXPECT_EQ(TextOf(edit), u"AY");
    // With the caret at 0 Backspace has nothing to delete and must leave the text alone.
    Key(VK_HOME);
    Key(VK_BACK);  // nothing before the caret
    EXPECT_EQ(TextOf(edit), u"AY");
}

TEST_F(EditTest, AReadOnlyLineIgnoresTypingButTakesTheTextAProgramSets) {
    HWND edit = MakeEdit(ES_READONLY | ES_AUTOHSCROLL, u"fixed");
    SetFocus(edit);
    Pump();
    Type("ab");
    Key(VK_BACK);
    Key(VK_DELETE);
    EXPECT_EQ(TextOf(edit), u"fixed");
    // Focus codes are filtered out by EditCodes, so an empty list means that the refused keys
    // raised neither a change nor EN_MAXTEXT.
    EXPECT_TRUE(EditCodes().empty());
    Key(VK_END);  // the caret still moves
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{5, 5}));
    SetWindowTextW(edit, u"set");
    EXPECT_EQ(TextOf(edit), u"set");
    // Setting the text put the caret back at 0, so it is moved to the end first; otherwise the "!"
    // would go in front of "set". EM_REPLACESEL works on a read-only line because the style holds
    // back the user's typing, not the program's messages.
    SendMessageW(edit, EM_SETSEL, 3, 3);
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"!"));
    EXPECT_EQ(TextOf(edit), u"set!");

    EXPECT_TRUE(SendMessageW(edit, EM_SETREADONLY, FALSE, 0));
    // The message must change the style bit as well as the behaviour, since programs can read the
    // state from GWL_STYLE.
    EXPECT_FALSE(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY);
    // EM_REPLACESEL left the caret behind the inserted "!", so the "z" goes in at the end.
    Type("z");
    EXPECT_EQ(TextOf(edit), u"set!z");
    SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY);
    Type("q");
    EXPECT_EQ(TextOf(edit), u"set!z");
}

// One EM_SETSEL call and what must follow from it. The positions passed in are signed so that -1
// can be written; the wanted ones are in ascending order, as EM_GETSEL reports them.
struct SelCase {
    const char* what;
    long start, end;
    DWORD wantStart, wantEnd;
    const char16_t* afterTyping;  // "X" typed then
};

class EditSelectionTest : public EditTest, public ::testing::WithParamInterface<SelCase> {};

TEST_P(EditSelectionTest, SetSelMarksTextThatTypingReplaces) {
    const SelCase& c = GetParam();
    HWND edit = MakeEdit(ES_AUTOHSCROLL, u"abcdef");
    SetFocus(edit);
    // Puts the caret at a known place in the middle first. The case with start -1 needs it: its
    // mark is dropped and the caret must still be at 2, so "X" gives "abXcdef".
    SendMessageW(edit, EM_SETSEL, 2, 2);
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.start), static_cast<LPARAM>(c.end));
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{c.wantStart, c.wantEnd})) << c.what;
    DWORD start = 0, end = 0;
    // The same positions also come back packed in the result, start in the low word and end in the
    // high word: a mark from 1 to 3 gives 0x00030001. This form holds only positions that fit in
    // 16 bits.
    LRESULT both =
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(both, MAKELONG(c.wantStart, c.wantEnd)) << c.what;
    Pump();
    Type("X");
    EXPECT_EQ(TextOf(edit), c.afterTyping) << c.what;
}

// An end of -1 means the end of the text, here 6, and an end of 100 is cut back to 6 too. For the
// range 1 to 3, "bc" goes and "X" takes its place: "aXdef". The reversed pair 4, 1 marks the same
// text as 1, 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditSelectionTest,
    ::testing::Values(SelCase{"all", 0, -1, 0, 6, u"X"}, SelCase{"a range", 1, 3, 1, 3, u"aXdef"},
                      SelCase{"backwards: the caret at the start", 4, 1, 1, 4, u"aXef"},
                      SelCase{"past the end", 3, 100, 3, 6, u"abcX"},
                      SelCase{"-1 drops the mark, the caret stays", -1, 0, 2, 2, u"abXcdef"},
                      SelCase{"an empty mark is the caret", 6, 6, 6, 6, u"abcdefX"}));

TEST_F(EditTest, TheLimitStopsTypingAndReplaceSelCutsToIt) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 30000);
    SendMessageW(edit, EM_LIMITTEXT, 3, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 3);
    SetFocus(edit);
    Pump();
    // Three characters fit and each raises EN_CHANGE; the "d" is refused and raises EN_MAXTEXT
    // instead, which is why that code comes last and the changes number exactly three.
    Type("abcd");
    EXPECT_EQ(TextOf(edit), u"abc");
    std::vector<int> codes = EditCodes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), EN_MAXTEXT);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 3);
    // A mark makes room again.
    SendMessageW(edit, EM_SETSEL, 1, 2);
    // The marked character is counted as gone before the limit is applied: two remain, so one more
    // fits.
    Type("Z");
    EXPECT_EQ(TextOf(edit), u"aZc");
    SendMessageW(edit, EM_SETSEL, 1, 1);
    // Forgets the codes of the typing above, so that the EN_MAXTEXT found below can only come from
    // this insertion.
    Commands().clear();
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"123"));
    EXPECT_EQ(TextOf(edit), u"aZc");  // no room at all
    EXPECT_EQ(EditCodes().back(), EN_MAXTEXT);
    // Replacing the first two of "aZc" leaves one character and room for two, so "123" is cut to
    // "12" and the result is "12c".
    SendMessageW(edit, EM_SETSEL, 0, 2);
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"123"));
    EXPECT_EQ(TextOf(edit), u"12c");
    // A program's own text is not cut.
    SetWindowTextW(edit, u"longer than three");
    EXPECT_EQ(TextOf(edit), u"longer than three");
    SendMessageW(edit, EM_LIMITTEXT, 0, 0);  // 0 lifts the limit
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

TEST_F(EditTest, WithoutAutoHScrollTypingStopsAtTheRightEdge) {
    HWND fixed = MakeEdit(WS_BORDER, u"", 60);
    SetFocus(fixed);
    Pump();
    Type("mmmmmmmmmmmmmmmmmmmm");
    size_t typed = TextOf(fixed).size();
    // How many letters fit depends on the font, so the test sets only bounds: some went in, and
    // fewer than the 20 typed.
    EXPECT_GT(typed, 2u);
    EXPECT_LT(typed, 20u);
    EXPECT_EQ(EditCodes().back(), EN_MAXTEXT);
    // The second edit has the same id, so the first one and its recorded codes are cleared away
    // before it is made.
    DestroyWindow(fixed);
    Commands().clear();

    HWND sliding = MakeEdit(WS_BORDER | ES_AUTOHSCROLL, u"", 60);
    SetFocus(sliding);
    Pump();
    Type("mmmmmmmmmmmmmmmmmmmm");
    EXPECT_EQ(TextOf(sliding).size(), 20u);
}

TEST_F(EditTest, AutoHScrollSlidesTheTextSoTheCaretStaysInView) {
    for (DWORD scrolls : {DWORD(0), DWORD(ES_AUTOHSCROLL)}) {
        // A wide letter followed by dots: the W puts far more ink into the first 12 columns than
        // dots do, so the ink there tells whether the start of the text is in view. The 40 dots
        // make the text wider than the control.
        std::u16string text = u"W" + std::u16string(40, u'.');
        HWND edit = MakeEdit(scrolls, text.c_str(), 80);
        SetFocus(edit);
        Pump();
        // Measured with the focus set and the caret at the start, so the caret's own pixels are
        // part of the count. If it is 100, the sliding line must fall below 50 after End, while
        // the fixed one must stay above 75 although its caret has gone.
        int before = InkIn(edit, 0, 12, kWhite);  // the W at the left
        Key(VK_END);
        int after = InkIn(edit, 0, 12, kWhite);
        EXPECT_GT(before, 20) << scrolls;
        if (scrolls)
            EXPECT_LT(after, before / 2);  // the W slid out of view at the left
        else
            EXPECT_GT(after, before * 3 / 4);  // only the caret left
        Key(VK_HOME);
        // Home brings both the text and the caret back to where they were, so the count must match
        // exactly, not roughly.
        EXPECT_EQ(InkIn(edit, 0, 12, kWhite), before) << scrolls;
        DestroyWindow(edit);
        Pump();
    }
}

TEST_F(EditTest, ATapTakesTheFocusAndPutsTheCaretWhereItLands) {
    HWND other = Make(u"button", u"Other", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 900, 10, 100, 60, 20);
    HWND edit = MakeEdit(ES_AUTOHSCROLL | ES_READONLY, u"abcdef", 200);
    // The focus starts on another control, so finding it on the edit afterwards proves that the
    // tap moved it.
    SetFocus(other);
    Pump();
    RECT c = ClientOnScreen(edit);
    Tap(c.right - 5, (c.top + c.bottom) / 2);  // right of the text
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{6, 6}));
    EXPECT_NE(std::find(Codes(kId).begin(), Codes(kId).end(), EN_SETFOCUS), Codes(kId).end());
    // The client area's first column is nearest to the boundary before the first character.
    Tap(c.left, (c.top + c.bottom) / 2);
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{0, 0}));
    // Between two characters: the nearer boundary.
    HDC dc = GetDC(edit);
    // The width of "ab" is measured through the control's own device context instead of being
    // written down, so the tap follows the font in use. It lands close to the boundary between "b"
    // and "c", position 2.
    SIZE ab{};
    GetTextExtentPoint32W(dc, u"ab", 2, &ab);
    ReleaseDC(edit, dc);
    Tap(c.left + Scale() + ab.cx, (c.top + c.bottom) / 2);
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{2, 2}));
}

TEST_F(EditTest, ItIsDrawnInTheWindowColoursWithItsBorderAndGreyWhenReadOnly) {
    HWND edit = MakeEdit(WS_BORDER | ES_AUTOHSCROLL, u"", 100, 20);
    RECT w{};
    GetWindowRect(edit, &w);
    EXPECT_EQ(ce::probe::ScreenPixel(w.left, w.top), kBlack);  // the border
    // The right and bottom of a window rectangle lie just outside it, so its last pixel is one
    // less in each direction.
    EXPECT_EQ(ce::probe::ScreenPixel(w.right - 1, w.bottom - 1), kBlack);
    EXPECT_EQ(ce::probe::ScreenPixel(w.left + 5, w.top + 5), kWhite);
    SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    Pump();
    EXPECT_EQ(ce::probe::ScreenPixel(w.left, w.top), kBlack);
    EXPECT_EQ(ce::probe::ScreenPixel(w.left + 5, w.top + 5), kReadOnlyGrey);
    RECT c = ClientOnScreen(edit);
    // Compares with the whole area: the line is empty and has no focus, so neither letters nor a
    // caret may break the grey.
    EXPECT_EQ(CountColourIn(c, kReadOnlyGrey), (c.right - c.left) * (c.bottom - c.top));
    // Text in the window's ink; grey once the control is disabled.
    SetWindowTextW(edit, u"Text");
    Pump();
    // The paper is 0xC0, lighter than the limits here and below, so a line whose text was not
    // drawn at all would fail both the ink check and the disabled check.
    EXPECT_LT(Darkest(c), 0x30);
    EnableWindow(edit, FALSE);
    Pump();
    EXPECT_GE(Darkest(c), 0x78);
    EXPECT_LE(Darkest(c), 0x90);
}

TEST_F(EditTest, TheFocusedLineShowsItsCaretAndTheMarkInTheHighlight) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL, u"", 100, 20);
    RECT c = ClientOnScreen(edit);
    EXPECT_EQ(CountColourIn(c, kBlack), 0);  // empty and unfocused: nothing but paper
    SetFocus(edit);
    Pump();
    // Black on an empty line can only be the caret. The bounds ask for a thin bar, more than a few
    // pixels but far less than a filled area.
    int caret = CountColourIn(c, kBlack);
    EXPECT_GT(caret, 5);  // the caret
    EXPECT_LT(caret, 40);
    SetWindowTextW(edit, u"mark");
    SendMessageW(edit, EM_SETSEL, 0, -1);
    Pump();
    EXPECT_GT(CountColourIn(c, GetSysColor(COLOR_HIGHLIGHT)), 40);
    // Nothing has the focus after this. The selection is not changed by a message here, so the
    // highlight must go because of the focus alone.
    SetFocus(nullptr);  // the mark hides with the focus
    Pump();
    EXPECT_EQ(CountColourIn(c, GetSysColor(COLOR_HIGHLIGHT)), 0);
}

TEST_F(EditTest, SetFontChangesTheLettersAndGetFontGivesItBack) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL, u"HHHH", 200, 40);
    EXPECT_EQ(SendMessageW(edit, WM_GETFONT, 0, 0), 0);  // the system font
    RECT c = ClientOnScreen(edit);
    // The ink of the four letters in the default font, kept as the measure for the larger font.
    // The same rectangle serves both counts, as the control is not resized.
    int small = CountColourIn(c, kBlack);
    LOGFONTW lf{};
    lf.lfHeight = 30;
    wcscpy(lf.lfFaceName, u"tahoma");
    HFONT big = CreateFontIndirectW(&lf);
    ASSERT_TRUE(big);
    SendMessageW(edit, WM_SETFONT, static_cast<WPARAM>(big.value), TRUE);
    Pump();
    // The handle is a 32-bit value and the message result may be wider, so it is narrowed before
    // the comparison.
    EXPECT_EQ(static_cast<uint32_t>(SendMessageW(edit, WM_GETFONT, 0, 0)), big.value);
    EXPECT_GT(CountColourIn(c, kBlack), small * 2);
    // The control goes first, so that DeleteObject succeeding afterwards shows that destroying the
    // window did not delete the font.
    DestroyWindow(edit);
    Pump();
    EXPECT_TRUE(DeleteObject(big));  // the control never owned it
}

TEST_F(EditTest, TheParentMayChooseTheReadOnlyColours) {
    // Static, because the window procedure below must be a lambda without captures to convert to a
    // function pointer, and such a lambda can still use a static.
    static HBRUSH paper;
    paper = CreateSolidBrush(RGB(0x20, 0x40, 0x60));
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // A read-only edit asks its parent with WM_CTLCOLORSTATIC, an editable one with
        // WM_CTLCOLOREDIT. The latter goes on to DefWindowProcW, which is why the second edit
        // below stays white.
        if (message == WM_CTLCOLORSTATIC) return static_cast<LRESULT>(paper.value);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    };
    wc.lpszClassName = u"Colouring";
    ASSERT_TRUE(RegisterClassW(&wc));
    // The edits need a parent with this window procedure, so the test makes its own page and does
    // not use MakeEdit.
    HWND page = CreateWindowExW(0, u"Colouring", u"Page", WS_VISIBLE, 0, 0, Width(), Height(), nullptr,
                                nullptr, nullptr, nullptr);
    HWND readOnly = CreateWindowExW(0, u"edit", u"", WS_CHILD | WS_VISIBLE | ES_READONLY, 10, 40, 80, 20,
                                    page, nullptr, nullptr, nullptr);
    HWND editable = CreateWindowExW(0, u"edit", u"", WS_CHILD | WS_VISIBLE, 10, 80, 80, 20, page, nullptr,
                                    nullptr, nullptr);
    Pump();
    EXPECT_EQ(ce::probe::ScreenPixel(ClientOnScreen(readOnly).left + 5, ClientOnScreen(readOnly).top + 5),
              RGB(0x20, 0x40, 0x60));
    EXPECT_EQ(ce::probe::ScreenPixel(ClientOnScreen(editable).left + 5, ClientOnScreen(editable).top + 5),
              kWhite);
    // The page and its edits go before the brush, since the window procedure hands the brush out
    // whenever the read-only line asks for its colours.
    DestroyWindow(page);
    Pump();
    DeleteObject(paper);
}

}  // namespace
