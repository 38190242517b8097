// The tree view's items: where an insertion puts them (TVI_SORT in the runtime's case-folding
// order), what TVM_GETITEM gives back and TVM_SETITEM changes, and the relations of
// TVM_GETNEXTITEM.
#include <cstring>
#include <random>

#include "tests/controls/tree_fixture.h"

namespace {

using tree_test::TreeTest;

// One insertion of a case: where it goes (TVI_* or, when `after` >= 0, after the sibling
// inserted by step `after`).
struct Step {
    HTREEITEM where;
    const WCHAR* text;
    // A row such as `{TVI_LAST, u"b"}` keeps -1 and goes by `where`. `{{}, u"b", 0}` leaves
    // `where` null and goes after the item made by step 0. The number must name an earlier step,
    // since it indexes the items made so far.
    int after = -1;
};

// `order` lists the texts of all siblings, front to back, once every step has run. `name` becomes
// the test's suffix, so it must be unique and hold just what a gtest name may hold.
struct PlaceCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::u16string> order;
};

class TreePlaceTest : public TreeTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(TreePlaceTest, InsertionsLandWhereTheirPlaceSays) {
    const PlaceCase& c = GetParam();
    HWND tree = MakeTree();
    ASSERT_TRUE(tree);
    // The null handle is a marker: it tests false below, and that pass makes its own parent.
    for (HTREEITEM parent : {TVI_ROOT, HTREEITEM()}) {  // the top level, and under one item
        // Clears what the first pass left, so that the second does not start among its items. The
        // holder has to be made after this, or it would be deleted too.
        SendMessageW(tree, TVM_DELETEITEM, 0, static_cast<LPARAM>(TVI_ROOT.value));
        HTREEITEM under = parent ? parent : Insert(tree, TVI_ROOT, TVI_LAST, u"holder");
        std::vector<HTREEITEM> made;
        for (const Step& s : c.steps) {
            HTREEITEM after = s.after >= 0 ? made[static_cast<size_t>(s.after)] : s.where;
            HTREEITEM item = Insert(tree, under, after, s.text);
            EXPECT_TRUE(item);
            // Pushed even if the insertion failed, so that index n of `made` stays the item of
            // step n for later steps that refer to it.
            made.push_back(item);
        }
        EXPECT_EQ(Children(tree, under), c.order);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, TreePlaceTest,
    ::testing::Values(
        PlaceCase{"LastKeepsArrivalOrder", {{TVI_LAST, u"b"}, {TVI_LAST, u"a"}, {TVI_LAST, u"c"}}, {u"b", u"a", u"c"}},
        PlaceCase{"FirstGoesAhead", {{TVI_LAST, u"b"}, {TVI_FIRST, u"a"}, {TVI_FIRST, u"c"}}, {u"c", u"a", u"b"}},
        PlaceCase{"AfterASibling", {{TVI_LAST, u"a"}, {TVI_LAST, u"c"}, {{}, u"b", 0}}, {u"a", u"b", u"c"}},
        PlaceCase{"AfterTheLastSibling", {{TVI_LAST, u"a"}, {TVI_LAST, u"b"}, {{}, u"c", 1}}, {u"a", u"b", u"c"}},
        PlaceCase{"SortFoldsCaseAndKeepsEqualsInArrivalOrder",
                  {{TVI_SORT, u"beta"}, {TVI_SORT, u"Alpha"}, {TVI_SORT, u"gamma"}, {TVI_SORT, u"ALPHA"}},
                  {u"Alpha", u"ALPHA", u"beta", u"gamma"}},
        PlaceCase{"SortComparesFoldedUnits",
                  {{TVI_SORT, u"zeta"}, {TVI_SORT, u"_tmp"}, {TVI_SORT, u"Apple"}, {TVI_SORT, u"9lives"}},
                  {u"9lives", u"_tmp", u"Apple", u"zeta"}},
        PlaceCase{"SortPutsTheShorterFirst", {{TVI_SORT, u"abc"}, {TVI_SORT, u"ABCD"}, {TVI_SORT, u"ab"}},
                  {u"ab", u"abc", u"ABCD"}},
        PlaceCase{"SortFoldsAccentedLetters", {{TVI_SORT, u"\u00C9lan"}, {TVI_SORT, u"alpha"}, {TVI_SORT, u"\u00E9cole"}},
                  {u"alpha", u"\u00E9cole", u"\u00C9lan"}},
        PlaceCase{"SortAmongUnsortedGoesBeforeTheFirstThatSortsAfter",
                  {{TVI_LAST, u"m"}, {TVI_LAST, u"c"}, {TVI_LAST, u"x"}, {TVI_SORT, u"d"}},
                  {u"d", u"m", u"c", u"x"}},
        PlaceCase{"SortAfterSortedRunsBinary",
                  {{TVI_SORT, u"k"}, {TVI_SORT, u"SETUP.EXE"}, {TVI_SORT, u"setup.exe"}, {TVI_SORT, u"Backup.exe"},
                   {TVI_SORT, u"Windows"}, {TVI_SORT, u"a"}},
                  {u"a", u"Backup.exe", u"k", u"SETUP.EXE", u"setup.exe", u"Windows"}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST_F(TreeTest, AnInsertionNamingAnotherParentsChildOrAGoneParentFails) {
    HWND tree = MakeTree();
    HTREEITEM a = Insert(tree, TVI_ROOT, TVI_LAST, u"a");
    HTREEITEM a1 = Insert(tree, a, TVI_LAST, u"a1");
    // The item to insert after must be a child of the parent named in the same call; a valid
    // handle from another level makes the insertion fail rather than move to that level.
    EXPECT_FALSE(Insert(tree, TVI_ROOT, a1, u"x"));  // a1 is not a top-level item
    EXPECT_TRUE(Insert(tree, nullptr, TVI_LAST, u"top"));  // no parent: the top level
    // Takes a1 along with a, which leaves "top" alone in the tree.
    ASSERT_TRUE(Delete(tree, a));
    // The handle outlives its item here: a stale parent must be refused, not treated like the null
    // parent above, which means the top level.
    EXPECT_FALSE(Insert(tree, a, TVI_LAST, u"orphan"));
    // One item is left, so neither of the two refused insertions left a half-linked item behind.
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(Children(tree, TVI_ROOT), (std::vector<std::u16string>{u"top"}));
}

// Insertions at the front, the back and after any sibling, and deletions anywhere, against a
// plain list doing the same: the order forwards and backwards always agrees.
TEST_F(TreeTest, SiblingOrderHoldsThroughAnyMixOfInsertionsAndDeletions) {
    HWND tree = MakeTree();
    HTREEITEM parent = Insert(tree, TVI_ROOT, TVI_LAST, u"parent");
    // Handle and text of each living child in the expected order. Index i here is the i-th child
    // in the tree, so each change has to be made on both sides.
    std::vector<std::pair<HTREEITEM, std::u16string>> model;
    // A fixed seed, with plain remainders instead of a distribution, gives the same steps on each
    // run, so a failure can be repeated.
    std::mt19937 random(12);
    for (int step = 0; step < 400; ++step) {
        std::u16string text = u"n";
        // Appends the digits lowest first: step 12 gives "n21", step 10 gives "n01" and step 0
        // just "n". The texts still differ from step to step, so a swapped pair cannot go
        // unnoticed.
        for (int v = step; v > 0; v /= 10) text += static_cast<char16_t>(u'0' + v % 10);
        // 0 inserts at the front, 1 at the back, 2 and 3 after a random sibling, and 4 deletes.
        // While the model is empty, 2, 3 and 4 all fall back to an insertion at the front.
        int what = static_cast<int>(random() % 5);
        if (what == 4 && !model.empty()) {
            size_t at = random() % model.size();
            // The tree's deletion comes first because it needs the handle that the erase below
            // drops from the model.
            ASSERT_TRUE(Delete(tree, model[at].first));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            continue;
        }
        size_t at = 0;
        HTREEITEM after = TVI_FIRST;
        if (what == 1) {
            after = TVI_LAST;
            at = model.size();
        } else if (what >= 2 && !model.empty()) {
            size_t sibling = random() % model.size();
            after = model[sibling].first;
            // Behind sibling 2 means index 3. For the last sibling this equals the model's size,
            // the same place TVI_LAST gives.
            at = sibling + 1;
        }
        HTREEITEM item = Insert(tree, parent, after, text.c_str());
        ASSERT_TRUE(item);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), {item, text});
    }
    std::vector<std::u16string> expected;
    for (const auto& [item, text] : model) expected.push_back(text);
    EXPECT_EQ(Children(tree, parent), expected);
    std::vector<std::u16string> backwards;
    // The backward walk starts from the model's last handle, not from where a forward walk ended,
    // so the tree's previous links are tested on their own.
    HTREEITEM last = model.empty() ? HTREEITEM() : model.back().first;
    // The limit ends the walk if the links ever form a loop; the comparison then fails instead of
    // the test hanging.
    for (HTREEITEM c = last; c && backwards.size() < kWalkLimit; c = Next(tree, TVGN_PREVIOUS, c))
        backwards.push_back(Text(tree, c));
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, expected);
    // The one extra item is `parent`, which the model does not hold.
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), static_cast<LRESULT>(model.size() + 1));
}

// `cchTextMax` counts the terminator: 4 leaves room for "Blu" and its zero, and 10 is the smallest
// size that holds all nine letters of "Bluetooth".
struct CutCase {
    int cchTextMax;
    std::u16string expected;  // what the buffer holds after the call
};

class TreeTextCutTest : public TreeTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(TreeTextCutTest, TextIsCutToTheBufferWithItsTerminator) {
    HWND tree = MakeTree();
    HTREEITEM item = Insert(tree, TVI_ROOT, TVI_LAST, u"Bluetooth");
    WCHAR buffer[32];
    // The marks tell a buffer that was not written from one that was given an empty text.
    for (WCHAR& c : buffer) c = u'#';
    // Ends the string even if the call writes nothing, so that building a string from the buffer
    // below stays inside it.
    buffer[31] = 0;
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = buffer;
    tv.cchTextMax = GetParam().cchTextMax;
    // The call succeeds for size 0 as well, where nothing can be stored; success says the item was
    // found, not that its text fitted.
    EXPECT_TRUE(SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)));
    EXPECT_EQ(std::u16string(buffer), GetParam().expected);
}

// Size 0 leaves all 31 marks, as there is no room even for a terminator, while size 1 stores just
// the terminator and reads as empty. Size 9 loses one letter and size 10 none, which pins the
// limit from both sides.
INSTANTIATE_TEST_SUITE_P(Buffers, TreeTextCutTest,
                         ::testing::Values(CutCase{0, std::u16string(31, u'#')}, CutCase{1, u""},
                                           CutCase{4, u"Blu"}, CutCase{9, u"Bluetoot"}, CutCase{10, u"Bluetooth"},
                                           CutCase{31, u"Bluetooth"}));

TEST_F(TreeTest, AnItemKeepsItsWholeTextHoweverLong) {
    HWND tree = MakeTree();
    std::u16string path(300, u'x');
    // 308 units in all, more than the 260 of MAX_PATH. The distinct ending shows a cut that a run
    // of equal letters would hide from a reader of the failure.
    path += u"\\end.exe";
    HTREEITEM item = Insert(tree, TVI_ROOT, TVI_LAST, path.c_str());
    EXPECT_EQ(Text(tree, item), path);
    // The record is the caller's: its buffer may go once the insertion returned.
    std::u16string scratch = u"scratch";
    HTREEITEM other = Insert(tree, TVI_ROOT, TVI_LAST, scratch.c_str());
    // The new text is as long as the old, so it overwrites the same storage: an item that had kept
    // the pointer would now read "changed".
    scratch.assign(u"changed");
    EXPECT_EQ(Text(tree, other), u"scratch");
}

TEST_F(TreeTest, GetItemGivesTheFieldsTheMaskAsksFor) {
    HWND tree = MakeTree();
    // After the text come the children flag, the parameter, the image and the selected image.
    HTREEITEM lib = Insert(tree, TVI_ROOT, TVI_SORT, u"cplmain.cpl", 1, 0x1234, 1, 1);
    // Two different images would show the fields being swapped, and the negative parameter would
    // show a lost sign.
    HTREEITEM leaf = Insert(tree, TVI_ROOT, TVI_LAST, u"leaf", 0, -7, 2, 3);
    HTREEITEM parent = Insert(tree, TVI_ROOT, TVI_LAST, u"parent");
    Insert(tree, parent, TVI_LAST, u"child");

    TVITEMW tv{};
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    tv.hItem = lib;
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)));
    EXPECT_EQ(tv.iImage, 1);
    EXPECT_EQ(tv.iSelectedImage, 1);
    EXPECT_EQ(tv.lParam, 0x1234);
    EXPECT_EQ(tv.cChildren, 1);  // the flag: a button before any child exists
    tv.hItem = leaf;
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)));
    EXPECT_EQ(tv.iImage, 2);
    EXPECT_EQ(tv.iSelectedImage, 3);
    EXPECT_EQ(tv.lParam, -7);
    EXPECT_EQ(tv.cChildren, 0);
    // This item was inserted without the flag, so the 1 expected below comes from its child alone.
    tv.hItem = parent;
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)));
    EXPECT_EQ(tv.cChildren, 1);  // a real child
    EXPECT_EQ(tv.iImage, 0);

    // Fields the mask does not name are left as they were.
    TVITEMW canary{};
    canary.mask = TVIF_PARAM;
    canary.hItem = lib;
    canary.iImage = 99;
    canary.cChildren = 99;
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&canary)));
    EXPECT_EQ(canary.iImage, 99);
    EXPECT_EQ(canary.cChildren, 99);

    TVITEMW gone{};
    gone.mask = TVIF_PARAM;
    // The test relies on no insertion having handed out this value. The tree has to look a handle
    // up and refuse it, not follow it.
    gone.hItem = HTREEITEM(0xDEAD0u);
    EXPECT_FALSE(SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&gone)));
}

TEST_F(TreeTest, SetItemChangesWhatItsMaskNamesAndStateOnlyUnderTheStateMask) {
    HWND tree = MakeTree();
    HTREEITEM item = Insert(tree, TVI_ROOT, TVI_LAST, u"old", 0, 5, 1, 1);
    TVITEMW tv{};
    // The selected image and the parameter are left out here although the record holds zeros for
    // them; the read below expects the inserted 1 and 5 to survive.
    tv.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_STATE;
    tv.hItem = item;
    tv.pszText = const_cast<WCHAR*>(u"new name");
    tv.iImage = 2;
    tv.state = TVIS_BOLD | TVIS_CUT;
    tv.stateMask = TVIS_BOLD;
    ASSERT_TRUE(SendMessageW(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv)));
    EXPECT_EQ(Text(tree, item), u"new name");
    EXPECT_EQ(State(tree, item), TVIS_BOLD);  // TVIS_CUT was outside the mask

    TVITEMW read{};
    read.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    read.hItem = item;
    // The state mask filters reading too: the item is bold, but bold is not asked for and the cut
    // bit was not set, so the state comes back as 0.
    read.stateMask = TVIS_CUT;  // asks for one bit only
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(read.iImage, 2);
    EXPECT_EQ(read.iSelectedImage, 1);
    EXPECT_EQ(read.lParam, 5);
    EXPECT_EQ(read.state, 0u);

    TVITEMW gone{};
    gone.mask = TVIF_IMAGE;
    gone.hItem = HTREEITEM(0xDEAD0u);
    EXPECT_FALSE(SendMessageW(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&gone)));
}

// A fixed tree for the relations: A (A1, A2 (A2a)), B, C with a button and no child; A is
// expanded, A2 is not.
class TreeRelationTest : public TreeTest {
protected:
    // A is expanded last, once it has children to show. If that fails, the fatal assertion keeps
    // the test body from running on a tree of another shape.
    void SetUp() override {
        TreeTest::SetUp();
        tree_ = MakeTree();
        a_ = Insert(tree_, TVI_ROOT, TVI_LAST, u"A");
        a1_ = Insert(tree_, a_, TVI_LAST, u"A1");
        a2_ = Insert(tree_, a_, TVI_LAST, u"A2");
        a2a_ = Insert(tree_, a2_, TVI_LAST, u"A2a");
        b_ = Insert(tree_, TVI_ROOT, TVI_LAST, u"B");
        c_ = Insert(tree_, TVI_ROOT, TVI_LAST, u"C", 1);
        ASSERT_TRUE(Expand(tree_, a_, TVE_EXPAND));
    }
    HWND tree_{};
    HTREEITEM a_{}, a1_{}, a2_{}, a2a_{}, b_{}, c_{};
};

TEST_F(TreeRelationTest, NextItemFollowsEachRelation) {
    // An empty `from` starts from no item and an empty `to` expects none. `what` labels the
    // failing row, since all rows share one check.
    struct Row {
        UINT relation;
        HTREEITEM from, to;
        const char* what;
    };
    // Next, previous, parent and child follow the structure whether or not a row is shown: A2a is
    // A2's child although A2 is closed. The visible relations follow the shown rows instead: from
    // A2 the next is B, past the hidden A2a, and back from B comes A2, not its sibling A.
    const Row rows[] = {
        {TVGN_ROOT, {}, a_, "root"},
        {TVGN_NEXT, a_, b_, "next"},
        {TVGN_NEXT, c_, {}, "next of the last"},
        {TVGN_NEXT, a1_, a2_, "next child"},
        {TVGN_PREVIOUS, b_, a_, "previous"},
        {TVGN_PREVIOUS, a_, {}, "previous of the first"},
        {TVGN_PARENT, a2a_, a2_, "parent"},
        {TVGN_PARENT, a_, {}, "parent of a top-level item"},
        {TVGN_CHILD, a_, a1_, "child"},
        {TVGN_CHILD, a2_, a2a_, "child of a collapsed item"},
        {TVGN_CHILD, b_, {}, "child of a leaf"},
        {TVGN_CHILD, c_, {}, "child of a button without children"},
        {TVGN_CHILD, {}, a_, "child of nothing"},
        {TVGN_CHILD, TVI_ROOT, a_, "child of the root"},
        {TVGN_NEXTVISIBLE, a_, a1_, "next visible into an expanded item"},
        {TVGN_NEXTVISIBLE, a2_, b_, "next visible past a collapsed item"},
        {TVGN_NEXTVISIBLE, a2a_, {}, "next visible of a hidden item"},
        {TVGN_NEXTVISIBLE, c_, {}, "next visible of the last row"},
        {TVGN_PREVIOUSVISIBLE, b_, a2_, "previous visible"},
        {TVGN_FIRSTVISIBLE, {}, a_, "first visible"},
        {TVGN_CARET, {}, {}, "no caret yet"},
    };
    for (const Row& r : rows) EXPECT_EQ(Next(tree_, r.relation, r.from), r.to) << r.what;
    EXPECT_EQ(Rows(tree_), (std::vector<std::u16string>{u"A", u"A1", u"A2", u"B", u"C"}));
    // Six items against five rows: the count includes the hidden A2a.
    EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 6);
    // Has to come after the table, which expects that there is no caret yet.
    ASSERT_TRUE(Select(tree_, b_));
    EXPECT_EQ(Next(tree_, TVGN_CARET), b_);
}

TEST_F(TreeRelationTest, ItemRectsExistOnlyForShownRows) {
    RECT row = ItemRect(tree_, a1_, false);
    RECT label = ItemRect(tree_, a1_, true);
    RECT client{};
    GetClientRect(tree_, &client);
    EXPECT_EQ(row.left, 0);
    EXPECT_EQ(row.right, client.right);
    EXPECT_GT(label.left, ItemRect(tree_, a_, true).left);  // indented one level deeper
    EXPECT_EQ(label.top, row.top);
    // A1 is the row right below A, and rows meet without a gap: one's bottom is the next one's
    // top.
    EXPECT_EQ(row.top, ItemRect(tree_, a_, false).bottom);
    RECT hidden{};
    // The message takes the item's handle in the first bytes of the rectangle it is to fill.
    // Copying the bytes puts it there without writing to a RECT through a pointer of another type.
    std::memcpy(&hidden, &a2a_, sizeof a2a_);
    // Sent directly, not through ItemRect, because the result of the call is what counts: A2a lies
    // under the collapsed A2 and has no row.
    EXPECT_FALSE(SendMessageW(tree_, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&hidden)));
}

}  // namespace
