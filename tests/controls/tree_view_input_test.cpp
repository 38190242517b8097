// The tree view under the stylus and the keys: where a point lies (TVM_HITTEST), what taps,
// double taps and key presses do, and what the parent hears, in order.
#include "tests/controls/tree_fixture.h"
#include "tests/support/screen_size.h"

namespace {

using tree_test::Answer;
using tree_test::Note;
using tree_test::Notes;
using tree_test::TreeTest;

using tree_test::ThreeImages;

// A (A1, A2), B, C with a button and no child; images set.
class TreeInputTest : public TreeTest {
protected:
    // The base SetUp must come first, because MakeTree creates the tree as a child of host_.
    void SetUp() override {
        TreeTest::SetUp();
        tree_ = MakeTree();
        images_ = ThreeImages();
        // The tree only borrows the list for its normal images, so images_ stays with the fixture
        // and TearDown destroys it.
        SendMessageW(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, static_cast<LPARAM>(images_.value));
        // The numbers after the text are children, lParam, image and selected image. With children
        // 0, Insert leaves TVIF_CHILDREN out of the mask, so whether A has a button follows from
        // its real children.
        a_ = Insert(tree_, TVI_ROOT, TVI_LAST, u"A", 0, 1, 1, 1);
        a1_ = Insert(tree_, a_, TVI_LAST, u"A1", 0, 2, 2, 2);
        a2_ = Insert(tree_, a_, TVI_LAST, u"A2", 0, 3, 2, 2);
        b_ = Insert(tree_, TVI_ROOT, TVI_LAST, u"B", 0, 4, 2, 2);
        // Children is 1 though nothing is ever inserted under C: it shows a button, and opening it
        // adds no row.
        c_ = Insert(tree_, TVI_ROOT, TVI_LAST, u"C", 1, 5, 1, 1);
        Pump();
        ce::probe::RunFor(1000);  // no tap of a test pairs with anything before it
        // Drops what building the tree caused, so each test's list starts with its own first
        // action.
        Notes().clear();
    }
    void TearDown() override {
        // The tree goes before the image list it draws from, and before the base destroys its
        // parent.
        if (IsWindow(tree_)) DestroyWindow(tree_);
        ImageList_Destroy(images_);
        TreeTest::TearDown();
    }
    // Client points of an item's parts.
    POINT LabelOf(HTREEITEM item) {
        RECT r = ItemRect(tree_, item, true);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The level picks a cell, not the item's depth: the row comes from the item, and x is the
    // middle of that cell. With an indent of 20, level 1 gives 20 + 10 = 30. A child asked with
    // level 0 therefore yields its indentation. This holds while the tree is not scrolled
    // sideways, and relies on TVS_LINESATROOT giving top-level items a cell of their own.
    POINT ButtonOf(HTREEITEM item, int level) {
        RECT r = ItemRect(tree_, item, true);
        int indent = static_cast<int>(SendMessageW(tree_, TVM_GETINDENT, 0, 0));
        return POINT{level * indent + indent / 2, (r.top + r.bottom) / 2};
    }
    // ThreeImages makes images 22 wide, so 11 to the left of the label lands inside the image.
    POINT ImageOf(HTREEITEM item) {
        RECT r = ItemRect(tree_, item, true);
        return POINT{r.left - 11, (r.top + r.bottom) / 2};
    }
    void TapAt(POINT client) {
        POINT p = OnScreen(tree_, client);
        Tap(p.x, p.y);
    }
    // The press goes through the input queue to whichever window has the focus, so the tree must
    // have it already. Running and pumping before the return lets callers look at Notes() at once.
    void Key(BYTE vk) {
        keybd_event(vk, 0, 0, 0);
        keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
        ce::probe::RunFor(10);
        Pump();
    }
    // The codes heard, without the focus notifications.
    static std::vector<UINT> Heard() {
        // Focus notifications depend on whether the tree already had the focus, so they would make
        // the same tap give different lists.
        std::vector<UINT> out;
        for (const Note& n : Notes())
            if (n.code != NM_SETFOCUS && n.code != NM_KILLFOCUS) out.push_back(n.code);
        return out;
    }
    // Gives the first match, or null if the code was not heard. The pointer leads into the Notes()
    // vector, so it must not be used after a further notification or a clear.
    static const Note* Find(UINT code) {
        for (const Note& n : Notes())
            if (n.code == code) return &n;
        return nullptr;
    }

    HWND tree_{};
    HIMAGELIST images_{};
    HTREEITEM a_{}, a1_{}, a2_{}, b_{}, c_{};
};

// The screen size is this suite's parameter. TreeInputTest itself stays without one, so that
// TreeKeyTest can derive from it with KeyCase instead.
class TreeInputTestOnScreens : public ce::testing::ScreenSizeTest<TreeInputTest> {};

TEST_P(TreeInputTestOnScreens, HitTestNamesThePartUnderThePoint) {
    // A has to be open, or A1 and A2 would have no rows to hit.
    ASSERT_TRUE(Expand(tree_, a_, TVE_EXPAND));
    RECT client{};
    GetClientRect(tree_, &client);
    RECT bLabel = ItemRect(tree_, b_, true);
    RECT cRow = ItemRect(tree_, c_, false);
    int indent = static_cast<int>(SendMessageW(tree_, TVM_GETINDENT, 0, 0));
    struct Row {
        POINT p;
        UINT flags;
        HTREEITEM item;
        const char* what;
    };
    // The client rectangle excludes its right and bottom edges, so client.right and client.bottom
    // are already the first points outside. Below the last row but still inside the client area is
    // TVHT_NOWHERE, not TVHT_BELOW, and a point past two edges carries both flags.
    const Row rows[] = {
        {ButtonOf(a_, 0), TVHT_ONITEMBUTTON, a_, "a node's button"},
        {ButtonOf(b_, 0), TVHT_ONITEMINDENT, b_, "a leaf's button cell"},
        {ButtonOf(a1_, 0), TVHT_ONITEMINDENT, a1_, "a child's indentation"},
        {ButtonOf(a1_, 1), TVHT_ONITEMINDENT, a1_, "a child leaf's button cell"},
        {ImageOf(a_), TVHT_ONITEMICON, a_, "the image"},
        {LabelOf(a2_), TVHT_ONITEMLABEL, a2_, "the label"},
        {POINT{bLabel.right + 2, (bLabel.top + bLabel.bottom) / 2}, TVHT_ONITEMRIGHT, b_, "right of the label"},
        {POINT{2 * indent, cRow.bottom + 2}, TVHT_NOWHERE, {}, "below the last row"},
        {POINT{10, -1}, TVHT_ABOVE, {}, "above"},
        {POINT{10, client.bottom}, TVHT_BELOW, {}, "below"},
        {POINT{-1, 10}, TVHT_TOLEFT, {}, "to the left"},
        {POINT{client.right, 10}, TVHT_TORIGHT, {}, "to the right"},
        {POINT{-5, -5}, TVHT_ABOVE | TVHT_TOLEFT, {}, "above and to the left"},
    };
    for (const Row& r : rows) {
        TVHITTESTINFO info{};
        info.pt = r.p;
        // Junk in both output fields shows that the tree writes them even on a miss; a zeroed
        // hItem would match the expected null item without being touched.
        info.flags = 0xDEAD;
        info.hItem = HTREEITEM(0xBEEF0u);
        auto result = SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(info.flags, r.flags) << r.what;
        EXPECT_EQ(info.hItem, r.item) << r.what;
        // The message's result repeats the item handle and is 0 when no item was hit.
        EXPECT_EQ(static_cast<uint32_t>(result), r.item.value) << r.what;
    }
}

TEST_P(TreeInputTestOnScreens, ATapOnALabelClicksThenSelectsByMouse) {
    TapAt(LabelOf(b_));
    EXPECT_EQ(GetFocus(), tree_);
    // The click is told before the selection changes, which is what lets the parent prevent it.
    EXPECT_EQ(Heard(), (std::vector<UINT>{NM_CLICK, TVN_SELCHANGING, TVN_SELCHANGED}));
    ASSERT_TRUE(Find(TVN_SELCHANGED));
    EXPECT_EQ(Find(TVN_SELCHANGED)->action, TVC_BYMOUSE);
    EXPECT_EQ(Find(TVN_SELCHANGED)->newItem, b_.value);
    EXPECT_EQ(Next(tree_, TVGN_CARET), b_);
    ASSERT_FALSE(Notes().empty());
    EXPECT_EQ(Notes().front().code, NM_SETFOCUS);  // the tap gave it the focus first
    Notes().clear();
    // The wait keeps the next tap from counting as the second half of a double tap.
    ce::probe::RunFor(1000);
    TapAt(ImageOf(c_));  // the image counts as the item too
    EXPECT_EQ(Next(tree_, TVGN_CARET), c_);
}

TEST_P(TreeInputTestOnScreens, AParentAnsweringTheClickKeepsTheSelection) {
    // A nonzero answer to NM_CLICK stops the tree's own handling, so neither selection
    // notification follows and the caret stays empty.
    Answer() = [](const NMHDR* h) { return h->code == NM_CLICK ? TRUE : FALSE; };
    TapAt(LabelOf(b_));
    EXPECT_EQ(Heard(), (std::vector<UINT>{NM_CLICK}));
    EXPECT_FALSE(Next(tree_, TVGN_CARET));
}

TEST_P(TreeInputTestOnScreens, TapsBesideAnItemOnlyClick) {
    RECT bLabel = ItemRect(tree_, b_, true);
    TapAt(POINT{bLabel.right + 4, bLabel.top + 2});
    // No wait is needed before this tap: a double tap also needs both points close together, and
    // this one lies below the last row. Hence two NM_CLICKs and no NM_DBLCLK.
    TapAt(POINT{4, ItemRect(tree_, c_, false).bottom + 4});
    ce::probe::RunFor(1000);
    EXPECT_EQ(Heard(), (std::vector<UINT>{NM_CLICK, NM_CLICK}));
    EXPECT_FALSE(Next(tree_, TVGN_CARET));
}

// What the user opens and closes is always told, also after the item was expanded once.
TEST_P(TreeInputTestOnScreens, ATapOnAButtonOpensOrClosesTheItemEveryTime) {
    // Each round opens A and closes it again, so the second starts from the same rows as the
    // first.
    for (int round = 0; round < 2; ++round) {
        Notes().clear();
        TapAt(ButtonOf(a_, 0));
        // Without this wait the next tap on the same button would pair with this one into a double
        // tap.
        ce::probe::RunFor(1000);
        // On a button the order is the reverse of a label's: the item opens first and NM_CLICK
        // comes last.
        EXPECT_EQ(Heard(), (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, NM_CLICK}));
        EXPECT_EQ(Find(TVN_ITEMEXPANDED)->action, TVE_EXPAND);
        EXPECT_EQ(Rows(tree_), (std::vector<std::u16string>{u"A", u"A1", u"A2", u"B", u"C"}));
        Notes().clear();
        TapAt(ButtonOf(a_, 0));
        ce::probe::RunFor(1000);
        EXPECT_EQ(Heard(), (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, NM_CLICK}));
        EXPECT_EQ(Find(TVN_ITEMEXPANDING)->action, TVE_COLLAPSE);
        EXPECT_EQ(Rows(tree_), (std::vector<std::u16string>{u"A", u"B", u"C"}));
    }
    EXPECT_FALSE(Next(tree_, TVGN_CARET));  // a button does not select
}

TEST_P(TreeInputTestOnScreens, ADoubleTapOnANodeSelectsItThenTogglesItAfterTellingTheParent) {
    POINT p = LabelOf(a_);
    TapAt(p);
    TapAt(p);  // 40 ms later: a double tap
    // The first tap clicks and selects. The second sends NM_DBLCLK in place of another NM_CLICK,
    // and only then does the tree toggle A.
    EXPECT_EQ(Heard(), (std::vector<UINT>{NM_CLICK, TVN_SELCHANGING, TVN_SELCHANGED, NM_DBLCLK, TVN_ITEMEXPANDING,
                                          TVN_ITEMEXPANDED}));
    // The parent finds the point of the double tap with GetMessagePos.
    const Note* dbl = Find(NM_DBLCLK);
    ASSERT_TRUE(dbl);
    POINT screen = OnScreen(tree_, p);
    // pos was taken while the parent was handling NM_DBLCLK and is in screen coordinates, so the
    // tapped client point is converted before comparing.
    EXPECT_EQ(GET_X_LPARAM(dbl->pos), screen.x);
    EXPECT_EQ(GET_Y_LPARAM(dbl->pos), screen.y);
    EXPECT_EQ(Rows(tree_), (std::vector<std::u16string>{u"A", u"A1", u"A2", u"B", u"C"}));
    ce::probe::RunFor(1000);
    Notes().clear();
    TapAt(p);
    TapAt(p);
    // A is already the caret, so this round has no selection notifications, and the toggle now
    // closes A.
    EXPECT_EQ(Heard(), (std::vector<UINT>{NM_CLICK, NM_DBLCLK, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    EXPECT_EQ(Rows(tree_), (std::vector<std::u16string>{u"A", u"B", u"C"}));
}

TEST_P(TreeInputTestOnScreens, ADoubleTapTheParentAnswersDoesNotToggle) {
    // Only the double click is answered, so the first tap still clicks and selects; what falls
    // away is the expansion after NM_DBLCLK.
    Answer() = [](const NMHDR* h) { return h->code == NM_DBLCLK ? TRUE : FALSE; };
    POINT p = LabelOf(a_);
    TapAt(p);
    TapAt(p);
    EXPECT_EQ(Heard(), (std::vector<UINT>{NM_CLICK, TVN_SELCHANGING, TVN_SELCHANGED, NM_DBLCLK}));
    EXPECT_EQ(Rows(tree_), (std::vector<std::u16string>{u"A", u"B", u"C"}));
}

TEST_P(TreeInputTestOnScreens, ADoubleTapOnALeafOrNowhereOnlyTells) {
    POINT leaf = LabelOf(b_);
    TapAt(leaf);
    TapAt(leaf);
    ce::probe::RunFor(1000);
    POINT nowhere{4, ItemRect(tree_, c_, false).bottom + 10};
    TapAt(nowhere);
    TapAt(nowhere);
    EXPECT_EQ(Heard(), (std::vector<UINT>{NM_CLICK, TVN_SELCHANGING, TVN_SELCHANGED, NM_DBLCLK, NM_CLICK, NM_DBLCLK}));
    // Tapping the empty area does not clear the selection made on B.
    EXPECT_EQ(Next(tree_, TVGN_CARET), b_);
    EXPECT_EQ(Rows(tree_), (std::vector<std::u16string>{u"A", u"B", u"C"}));
}

TEST_P(TreeInputTestOnScreens, TwoTapsFarApartInTimeAreTwoClicks) {
    POINT p = LabelOf(a_);
    TapAt(p);
    // Long enough for the double-tap time to run out: the second tap is a plain NM_CLICK, selects
    // nothing new because A is already the caret, and leaves A closed.
    ce::probe::RunFor(600);
    TapAt(p);
    EXPECT_EQ(Heard(), (std::vector<UINT>{NM_CLICK, TVN_SELCHANGING, TVN_SELCHANGED, NM_CLICK}));
    EXPECT_EQ(Rows(tree_), (std::vector<std::u16string>{u"A", u"B", u"C"}));
}

// One key press: the state before it, the key, and the caret, notifications and rows expected
// after it.
struct KeyCase {
    const char* name;
    // An empty string means that no item is selected before the key.
    const char* from;  // the caret before the key, with A expanded when it ends in "+"
    BYTE key;
    const char* caret;                // after it
    std::vector<UINT> heard;          // after TVN_KEYDOWN
    std::vector<std::u16string> rows;  // what shows after it
};

// Takes KeyCase as its parameter and so does not run once per screen size.
class TreeKeyTest : public TreeInputTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    // Turns the table's names into this test's handles, which do not exist until SetUp has run. A
    // name not listed gives the null item, the same as no caret.
    HTREEITEM Named(std::string n) {
        if (n == "A") return a_;
        if (n == "A1") return a1_;
        if (n == "A2") return a2_;
        if (n == "B") return b_;
        if (n == "C") return c_;
        return {};
    }
};

TEST_P(TreeKeyTest, KeysMoveTheCaretAndOpenOrCloseItems) {
    const KeyCase& c = GetParam();
    std::string from = c.from;
    // "A2+" gives open = true and leaves "A2": A is expanded, then A2 selected. Expanding comes
    // first so that a child is on a visible row when it becomes the caret.
    bool open = !from.empty() && from.back() == '+';
    if (open) {
        from.pop_back();
        ASSERT_TRUE(Expand(tree_, a_, TVE_EXPAND));
    }
    if (!from.empty()) {
        ASSERT_TRUE(Select(tree_, Named(from)));
    }
    SetFocus(tree_);
    Pump();
    // Expanding, selecting and focusing notify the parent too; clearing here leaves only what the
    // key causes.
    Notes().clear();
    Key(c.key);
    // The tree reports every key before acting on it, so TVN_KEYDOWN is put in front of each
    // case's list, and an empty list means that nothing else follows.
    std::vector<UINT> expected{TVN_KEYDOWN};
    expected.insert(expected.end(), c.heard.begin(), c.heard.end());
    EXPECT_EQ(Heard(), expected);
    ASSERT_TRUE(Find(TVN_KEYDOWN));
    EXPECT_EQ(Find(TVN_KEYDOWN)->key, c.key);
    EXPECT_EQ(Next(tree_, TVGN_CARET), Named(c.caret));
    // Cases that do not move the caret have no such note; whether one was due is already settled
    // by the comparison of Heard() above.
    if (const Note* changed = Find(TVN_SELCHANGED)) {
        EXPECT_EQ(changed->action, TVC_BYKEYBOARD);
    }
    EXPECT_EQ(Rows(tree_), c.rows);
}

// The rows with A closed and with A open. C has no children, so opening it still shows the closed
// list.
const std::vector<std::u16string> kClosed{u"A", u"B", u"C"};
const std::vector<std::u16string> kOpen{u"A", u"A1", u"A2", u"B", u"C"};
// Lists are compared element by element, so the "-ING" notification has to come before its "-ED"
// partner.
const std::vector<UINT> kSelects{TVN_SELCHANGING, TVN_SELCHANGED};
const std::vector<UINT> kToggles{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED};

// The lambda makes each case's name part of the test's name, so names must be unique and hold only
// characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Keys, TreeKeyTest,
    ::testing::Values(KeyCase{"DownGoesToTheNextRow", "A", VK_DOWN, "B", kSelects, kClosed},
                      KeyCase{"DownEntersAnOpenItem", "A+", VK_DOWN, "A1", kSelects, kOpen},
                      KeyCase{"UpLeavesAChildForTheRowAbove", "B+", VK_UP, "A2", kSelects, kOpen},
                      KeyCase{"UpOnTheFirstRowStays", "A", VK_UP, "A", {}, kClosed},
                      KeyCase{"DownOnTheLastRowStays", "C", VK_DOWN, "C", {}, kClosed},
                      KeyCase{"DownWithoutACaretTakesTheFirstRow", "", VK_DOWN, "A", kSelects, kClosed},
                      KeyCase{"RightOpensAClosedItem", "A", VK_RIGHT, "A", kToggles, kOpen},
                      KeyCase{"RightOnAnOpenItemGoesToItsFirstChild", "A+", VK_RIGHT, "A1", kSelects, kOpen},
                      KeyCase{"RightOnALeafStays", "B", VK_RIGHT, "B", {}, kClosed},
                      KeyCase{"RightOpensAButtonWithoutChildren", "C", VK_RIGHT, "C", kToggles,
                              {u"A", u"B", u"C"}},
                      KeyCase{"LeftClosesAnOpenItem", "A+", VK_LEFT, "A", kToggles, kClosed},
                      KeyCase{"LeftOnAChildGoesToItsParent", "A2+", VK_LEFT, "A", kSelects, kOpen},
                      KeyCase{"LeftOnAClosedTopItemStays", "B", VK_LEFT, "B", {}, kClosed},
                      KeyCase{"ReturnTellsTheParent", "B", VK_RETURN, "B", {NM_RETURN}, kClosed},
                      KeyCase{"HomeAndEnd", "A+", VK_END, "C", kSelects, kOpen}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Return has no point of its own: GetMessagePos gives where the stylus last was.
TEST_P(TreeInputTestOnScreens, ReturnIsHeardWithTheLastStylusPosition) {
    // This one tap sets up everything: it gives the tree the focus the key needs, makes B the
    // caret and leaves the stylus position that is checked below.
    TapAt(LabelOf(b_));
    Notes().clear();
    Key(VK_RETURN);
    const Note* ret = Find(NM_RETURN);
    ASSERT_TRUE(ret);
    POINT screen = OnScreen(tree_, LabelOf(b_));
    EXPECT_EQ(GET_X_LPARAM(ret->pos), screen.x);
    EXPECT_EQ(GET_Y_LPARAM(ret->pos), screen.y);
    EXPECT_EQ(ret->id, static_cast<UINT_PTR>(tree_test::kTreeId));
}

// Runs every TreeInputTestOnScreens test once for each screen that PortraitScreens supplies.
INSTANTIATE_TEST_SUITE_P(Screens, TreeInputTestOnScreens, ce::testing::PortraitScreens(), ce::testing::ScreenName);

}  // namespace
