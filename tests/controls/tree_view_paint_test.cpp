// The tree view on the screen: expand buttons, images through their mask, lines, the
// highlighted caret, the font it is given, and scrolling once the rows outgrow the window.
#include "tests/controls/tree_fixture.h"
#include "tests/support/screen_size.h"

namespace {

using tree_test::ImageColour;
using tree_test::Notes;
using tree_test::ThreeImages;
using tree_test::TreeTest;

// Checks what a tree view really puts on the screen by reading pixels and item rectangles back and
// comparing them with plain colours and row sums. One fixture builds a small tree with images, and
// one derived from it fills a low window with thirty rows; both turn client coordinates into
// screen ones before a pixel is read. Build or Fill has to come first in a test, since the handles
// are empty until then, and Pump runs before pixels are read. The suites run once for each
// portrait screen, which is why offsets are multiplied by Scale().
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);

// Holds the window and the image list a test works on; both are released here and not by the tree.
class TreePaintTest : public TreeTest {
protected:
    void TearDown() override {
        // A test may have destroyed the tree already, as the font test does, and tree_ still holds
        // the old handle then. The image list goes after the window that draws from it.
        if (IsWindow(tree_)) DestroyWindow(tree_);
        if (images_) ImageList_Destroy(images_);
        TreeTest::TearDown();
    }
    // A (A1, A2), B, C; A and C have image 1, the others image 2, B's selected image is 0.
    void Build(DWORD style = tree_test::kTreeStyle) {
        // Build overwrites tree_ and images_ without freeing them, so a test that calls it twice
        // must destroy both first.
        tree_ = MakeTree(style);
        images_ = ThreeImages();
        SendMessageW(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, static_cast<LPARAM>(images_.value));
        a_ = Insert(tree_, TVI_ROOT, TVI_LAST, u"Alpha", 0, 0, 1, 1);
        a1_ = Insert(tree_, a_, TVI_LAST, u"A1", 0, 0, 2, 2);
        a2_ = Insert(tree_, a_, TVI_LAST, u"A2", 0, 0, 2, 2);
        b_ = Insert(tree_, TVI_ROOT, TVI_LAST, u"Bravo", 0, 0, 2, 0);
        // The first number after the text is the has-children flag, set here although no child is
        // inserted; the last two are the image and the selected image.
        c_ = Insert(tree_, TVI_ROOT, TVI_LAST, u"Charlie", 1, 0, 1, 1);
        Pump();
    }
    COLORREF At(POINT client) {
        POINT p = OnScreen(tree_, client);
        return ce::probe::ScreenPixel(p.x, p.y);
    }
    int Count(RECT client, COLORREF colour) {
        POINT tl = OnScreen(tree_, POINT{client.left, client.top});
        POINT br = OnScreen(tree_, POINT{client.right, client.bottom});
        return CountColourIn(RECT{tl.x, tl.y, br.x, br.y}, colour);
    }
    int Indent() { return static_cast<int>(SendMessageW(tree_, TVM_GETINDENT, 0, 0)); }
    // The button's square of an item at `level`, in client coordinates.
    RECT ButtonBox(HTREEITEM item, int level) {
        // Only the label's top and bottom count here; the column comes from the level, and the sum
        // holds only while top-level items have a button cell. At scale 1 the side is 9, so the
        // box runs from cx - 4 to cx + 5 with cx as its middle pixel.
        RECT r = ItemRect(tree_, item, true);
        int s = Scale(), side = 9 * s;
        int cx = level * Indent() + Indent() / 2, cy = (r.top + r.bottom) / 2;
        return RECT{cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side};
    }
    // The image's square left of the label.
    RECT ImageBox(HTREEITEM item) {
        // The image ends one Scale() left of the label and stays 22 pixels square at every scale,
        // unlike the button. With a label starting at 100 and scale 1 the box spans 77 to 99.
        RECT r = ItemRect(tree_, item, true);
        int right = r.left - Scale();
        int cy = (r.top + r.bottom) / 2;
        return RECT{right - 22, cy - 11, right, cy + 11};
    }

    HWND tree_{};
    HIMAGELIST images_{};
    HTREEITEM a_{}, a1_{}, a2_{}, b_{}, c_{};
};

class TreePaintTestOnScreens : public ce::testing::ScreenSizeTest<TreePaintTest> {};

TEST_P(TreePaintTestOnScreens, AButtonShowsPlusWhileClosedAndMinusWhileOpen) {
    Build();
    RECT box = ButtonBox(a_, 0);
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2, s = Scale();
    EXPECT_EQ(At(POINT{box.left, cy}), kGrey);   // the frame
    EXPECT_EQ(At(POINT{cx, cy}), kBlack);        // the bar across
    EXPECT_EQ(At(POINT{cx - 2 * s, cy}), kBlack);
    EXPECT_EQ(At(POINT{cx, cy - 2 * s}), kBlack);  // the bar down: a plus
    // Off both bars but inside the frame: one step right of the upright bar and two above the
    // level one.
    EXPECT_EQ(At(POINT{cx + s, cy - 2 * s}), kWhite);
    ASSERT_TRUE(Expand(tree_, a_, TVE_EXPAND));
    Pump();
    EXPECT_EQ(At(POINT{cx, cy}), kBlack);
    EXPECT_EQ(At(POINT{cx, cy - 2 * s}), kWhite);  // a minus
    // A leaf has no button; an item with the has-children flag has one before any child exists.
    EXPECT_EQ(Count(ButtonBox(b_, 0), kBlack), 0);
    // The box is worked out afresh from the item's rectangle, because opening Alpha has moved this
    // row down by two.
    EXPECT_GT(Count(ButtonBox(c_, 0), kBlack), 0);
    EXPECT_EQ(Count(ButtonBox(a1_, 1), kBlack), 0);
}

TEST_P(TreePaintTestOnScreens, ImagesShowThroughTheirMaskAndTheCaretShowsItsSelectedImage) {
    Build();
    RECT image = ImageBox(b_);
    POINT middle{(image.left + image.right) / 2, (image.top + image.bottom) / 2};
    EXPECT_EQ(At(middle), ImageColour(2));
    EXPECT_EQ(At(POINT{image.left + 1, image.top + 1}), kWhite);  // the green corner is clear
    // Four pixels further along the same line the mask lets the image through, so the clear corner
    // is small and the image is not simply missing.
    EXPECT_EQ(At(POINT{image.left + 5, image.top + 1}), ImageColour(2));
    // Counted over the whole row, so the mask colour may not leak out anywhere in it.
    EXPECT_EQ(Count(ItemRect(tree_, b_, false), RGB(0, 255, 0)), 0);
    // The same point one row up: Alpha is closed, so Bravo follows it directly and the difference
    // of their tops is one row.
    EXPECT_EQ(At(POINT{(ImageBox(a_).left + ImageBox(a_).right) / 2, middle.y - (ItemRect(tree_, b_, false).top -
                                                                                 ItemRect(tree_, a_, false).top)}),
              ImageColour(1));
    ASSERT_TRUE(Select(tree_, b_));
    Pump();
    EXPECT_EQ(At(middle), ImageColour(0));
}

TEST_P(TreePaintTestOnScreens, TheCaretIsHighlightedWhileTheTreeHasTheFocus) {
    Build();
    SetFocus(tree_);
    ASSERT_TRUE(Select(tree_, b_));
    Pump();
    RECT label = ItemRect(tree_, b_, true);
    int area = (label.right - label.left) * (label.bottom - label.top);
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // The text covers part of the label, so the highlight is only asked to fill more than half of
    // it.
    EXPECT_GT(Count(label, highlight), area / 2);
    EXPECT_GT(Count(label, GetSysColor(COLOR_HIGHLIGHTTEXT)), 0);  // the text
    EXPECT_EQ(Count(ItemRect(tree_, a_, true), highlight), 0);
    SetFocus(host_);
    Pump();
    // The label's rectangle is still good, since moving the focus shifts no row; only its colours
    // go back to black on the plain background.
    EXPECT_EQ(Count(label, highlight), 0);
    EXPECT_GT(Count(label, kBlack), 0);
}

TEST_P(TreePaintTestOnScreens, ShowSelAlwaysKeepsTheHighlightWithoutTheFocus) {
    Build(tree_test::kTreeStyle | TVS_SHOWSELALWAYS);
    ASSERT_TRUE(Select(tree_, b_));
    SetFocus(host_);
    Pump();
    EXPECT_GT(Count(ItemRect(tree_, b_, true), GetSysColor(COLOR_HIGHLIGHT)), 0);
}

TEST_P(TreePaintTestOnScreens, RowsFollowTheFontTheTreeIsGiven) {
    Build();
    EXPECT_FALSE(SendMessageW(tree_, WM_GETFONT, 0, 0));
    RECT before = ItemRect(tree_, b_, false);
    LOGFONTW lf{};
    // A positive height asks for the height of the whole character cell, so a row has to be at
    // least this tall, as is checked below.
    lf.lfHeight = 30 * Scale();
    lf.lfWeight = 200;
    // Seven units are the six letters and the closing zero.
    std::char_traits<WCHAR>::copy(lf.lfFaceName, u"tahoma", 7);
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_TRUE(font);
    SendMessageW(tree_, WM_SETFONT, static_cast<WPARAM>(font.value), TRUE);
    EXPECT_EQ(SendMessageW(tree_, WM_GETFONT, 0, 0), static_cast<LRESULT>(font.value));
    Pump();
    RECT after = ItemRect(tree_, b_, false);
    EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
    EXPECT_GE(after.bottom - after.top, 30 * Scale());
    RECT label = ItemRect(tree_, b_, true);
    EXPECT_GT(label.right - label.left, ItemRect(tree_, a1_, true).right - ItemRect(tree_, a1_, true).left);
    EXPECT_GT(Count(label, kBlack), 0);
    DestroyWindow(tree_);  // the tree does not own the font
    // Succeeds only while the handle is still alive, so it would fail if the tree had deleted the
    // font along with itself.
    EXPECT_TRUE(DeleteObject(font));
}

TEST_P(TreePaintTestOnScreens, LinesJoinTheItemsOnlyWithTheStyle) {
    for (bool lines : {true, false}) {
        // The second style leaves out TVS_HASLINES but keeps TVS_LINESATROOT, so the first cell
        // stays and half an indent names the same column in both passes.
        Build(lines ? tree_test::kTreeStyle : (WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT));
        ASSERT_TRUE(Expand(tree_, a_, TVE_EXPAND));
        Pump();
        // A1's row: the line down from Alpha runs through the first cell.
        RECT row = ItemRect(tree_, a1_, false);
        int x = Indent() / 2;
        // A strip one pixel wide, so the count is the number of grey pixels down the line. A
        // dotted line with every other pixel set is enough: a row 16 high needs 7.
        int grey = Count(RECT{x, row.top, x + 1, row.bottom}, kGrey);
        if (lines)
            EXPECT_GE(grey, (row.bottom - row.top) / 2 - 1);
        else
            EXPECT_EQ(grey, 0);
        DestroyWindow(tree_);
        ImageList_Destroy(images_);
        // Emptied so that TearDown does not destroy the last list a second time; the stale tree_
        // is caught there by IsWindow.
        images_ = {};
    }
}

TEST_P(TreePaintTestOnScreens, WithoutLinesAtRootTopLevelItemsHaveNoButtonCell) {
    Build();
    LONG withRoot = ItemRect(tree_, a_, true).left;
    DestroyWindow(tree_);
    ImageList_Destroy(images_);
    Build(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES);
    EXPECT_EQ(ItemRect(tree_, a_, true).left, withRoot - Indent());
    // At scale 1 the label starts at 24, which by ImageBox's sums puts the image at 1 to 23 with
    // one pixel free on each side.
    EXPECT_EQ(ItemRect(tree_, a_, true).left, 2 * Scale() + 22);  // the image at the left edge
    EXPECT_EQ(Count(ItemRect(tree_, a_, false), kGrey), 0);         // no button, no line
}

// Uses Fill in place of Build, so there is no image list and images_ stays empty for TearDown.
class TreeScrollTest : public TreePaintTest {
protected:
    // Thirty top-level items in a tree 100 pixels high.
    void Fill() {
        tree_ = MakeTree(tree_test::kTreeStyle, 200, 100);
        for (int i = 0; i < 30; ++i) {
            WCHAR text[16];
            wsprintfW(text, u"Item %02d", i);
            // The index in items_ is also the row number, which the sums with visible_ below rely
            // on.
            items_.push_back(Insert(tree_, TVI_ROOT, TVI_LAST, text));
        }
        Pump();
        visible_ = static_cast<int>(SendMessageW(tree_, TVM_GETVISIBLECOUNT, 0, 0));
    }
    HTREEITEM First() { return Next(tree_, TVGN_FIRSTVISIBLE); }
    // The bar's width; the tests also take it as the height of the arrow at each end.
    int Bar() { return GetSystemMetrics(SM_CXVSCROLL); }
    RECT Client() {
        RECT r{};
        GetClientRect(tree_, &r);
        return r;
    }
    std::vector<HTREEITEM> items_;
    int visible_ = 0;
};

class TreeScrollTestOnScreens : public ce::testing::ScreenSizeTest<TreeScrollTest> {};

TEST_P(TreeScrollTestOnScreens, TheCaretIsKeptInViewAndTheRowsScroll) {
    Fill();
    RECT row = ItemRect(tree_, items_[0], false);
    int height = row.bottom - row.top;
    // Whole rows only: a client area 100 high with rows of 16 gives 6.
    EXPECT_EQ(visible_, Client().bottom / height);
    ASSERT_GT(visible_, 2);
    ASSERT_LT(visible_, 30);
    EXPECT_EQ(First(), items_[0]);
    EXPECT_EQ(row.right, Client().right - Bar());  // the rows leave room for the scroll bar

    ASSERT_TRUE(Select(tree_, items_[20]));
    // The view moves just far enough to make row 20 the last whole one. With 6 rows shown the
    // first is 20 - 6 + 1 = 15.
    EXPECT_EQ(First(), items_[static_cast<size_t>(20 - visible_ + 1)]);
    RECT shown = ItemRect(tree_, items_[20], false);
    EXPECT_LE(shown.bottom, Client().bottom);
    EXPECT_GT(shown.bottom, Client().bottom - height);
    // Rows above the view have their places above the window.
    EXPECT_LT(ItemRect(tree_, items_[0], false).top, 0);

    SetFocus(tree_);
    // Key events go to the window with the focus, so the tree takes it first, and RunFor gives
    // them time to arrive.
    keybd_event(VK_DOWN, 0, 0, 0);
    keybd_event(VK_DOWN, 0, KEYEVENTF_KEYUP, 0);
    ce::probe::RunFor(10);
    Pump();
    EXPECT_EQ(Next(tree_, TVGN_CARET), items_[21]);
    EXPECT_EQ(First(), items_[static_cast<size_t>(21 - visible_ + 1)]);

    // A hit test counts from the first row shown.
    TVHITTESTINFO info{};
    // One pixel below the top is inside the first row shown. Row 21 only lends its label's left
    // edge, which is the same for all top-level items.
    info.pt = POINT{ItemRect(tree_, items_[21], true).left + 2, 1};
    EXPECT_EQ(static_cast<uint32_t>(SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info))),
              First().value);

    SendMessageW(tree_, TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(items_[2].value));
    // An item above the view comes in at the top, while one below it comes in at the bottom.
    EXPECT_EQ(First(), items_[2]);
    SendMessageW(tree_, WM_VSCROLL, SB_BOTTOM, 0);
    // The last full page: with 6 rows shown it starts at row 24, and one line up from there at 23.
    EXPECT_EQ(First(), items_[static_cast<size_t>(30 - visible_)]);
    SendMessageW(tree_, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(First(), items_[static_cast<size_t>(29 - visible_)]);
    SendMessageW(tree_, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(First(), items_[0]);
    // With TVGN_FIRSTVISIBLE this message scrolls the item to the top and does not select it.
    ASSERT_TRUE(SendMessageW(tree_, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, static_cast<LPARAM>(items_[7].value)));
    EXPECT_EQ(First(), items_[7]);
    EXPECT_EQ(Next(tree_, TVGN_CARET), items_[21]);  // scrolling leaves the caret
}

TEST_P(TreeScrollTestOnScreens, TheScrollBarShowsAndTakesTaps) {
    Fill();
    RECT client = Client();
    int s = Scale();
    RECT bar{client.right - Bar(), client.top, client.right, client.bottom};
    EXPECT_GT(Count(bar, kGrey), 0);  // the thumb
    EXPECT_GT(Count(RECT{bar.left, bar.top, bar.right, bar.top + Bar()}, kBlack), 0);  // the up arrow
    POINT down = OnScreen(tree_, POINT{client.right - Bar() / 2, client.bottom - Bar() / 2});
    Tap(down.x, down.y);
    EXPECT_EQ(First(), items_[1]);
    // Keeps the next tap apart from this one, so that the two cannot count as a double tap.
    ce::probe::RunFor(1000);
    // Just above the down arrow and, with the view near the top, below the thumb. A tap there
    // moves a page: from row 1 to row 7 when 6 are shown.
    POINT track = OnScreen(tree_, POINT{client.right - Bar() / 2, client.bottom - Bar() - 2 * s});
    Tap(track.x, track.y);
    EXPECT_EQ(First(), items_[static_cast<size_t>(1 + visible_)]);
    EXPECT_FALSE(Next(tree_, TVGN_CARET));  // the bar's taps select nothing
    for (const auto& n : Notes()) EXPECT_NE(n.code, static_cast<UINT>(NM_CLICK));
}

TEST_P(TreeScrollTestOnScreens, DeletingRowsBringsTheViewBack) {
    Fill();
    SendMessageW(tree_, WM_VSCROLL, SB_BOTTOM, 0);
    // Three rows are left, and the row that was first in view is among those deleted, so the view
    // has to find its way back to the start.
    for (int i = 29; i >= 3; --i) Delete(tree_, items_[static_cast<size_t>(i)]);
    Pump();
    EXPECT_EQ(First(), items_[0]);
    RECT client = Client();
    EXPECT_EQ(ItemRect(tree_, items_[0], false).right, client.right);  // no scroll bar any more
    EXPECT_EQ(Count(RECT{client.right - Bar(), client.top, client.right, client.bottom}, kGrey), 0);
}

TEST_P(TreeScrollTestOnScreens, OpeningAnItemNearTheBottomBringsItsChildrenIntoView) {
    Fill();
    HTREEITEM last = items_[static_cast<size_t>(visible_ - 1)];
    for (int i = 0; i < 3; ++i) Insert(tree_, last, TVI_LAST, u"child");
    HTREEITEM first = Next(tree_, TVGN_CHILD, last);
    // The first child stays closed, so these five add no rows: 30 and the 3 children make 33.
    for (int i = 0; i < 5; ++i) Insert(tree_, first, TVI_LAST, u"hidden grandchild");
    Pump();
    RECT r = ItemRect(tree_, last, true);
    int indent = static_cast<int>(SendMessageW(tree_, TVM_GETINDENT, 0, 0));
    POINT button = OnScreen(tree_, POINT{indent / 2, (r.top + r.bottom) / 2});
    Tap(button.x, button.y);
    EXPECT_EQ(Rows(tree_).size(), 33u);
    // With 6 rows shown the opened item is row 5 and its children are 6 to 8, so the first row is
    // 8 - 6 + 1 = 3, whatever the number shown.
    EXPECT_EQ(First(), items_[3]);  // the third child is now the last row shown
}

INSTANTIATE_TEST_SUITE_P(Screens, TreePaintTestOnScreens, ce::testing::PortraitScreens(), ce::testing::ScreenName);
INSTANTIATE_TEST_SUITE_P(Screens, TreeScrollTestOnScreens, ce::testing::PortraitScreens(), ce::testing::ScreenName);

}  // namespace
