// What the tree view tells its parent when items are expanded, collapsed, selected and
// deleted: the notifications in order, with the records' fields as the device fills them.
#include "tests/controls/tree_fixture.h"

namespace {

using tree_test::Answer;
using tree_test::Note;
using tree_test::Notes;
using tree_test::TreeTest;

// A (A1, A2 (A2a)), B, C: C has a button and no child. Parameters 1 … 6 in that order.
class TreeNotifyTest : public TreeTest {
protected:
    // A and A2 stay collapsed, so each test sees their first expansion. The distinct parameters
    // identify an item in a note even after its handle is gone.
    void SetUp() override {
        TreeTest::SetUp();
        tree_ = MakeTree();
        a_ = Insert(tree_, TVI_ROOT, TVI_LAST, u"A", 0, 1);
        a1_ = Insert(tree_, a_, TVI_LAST, u"A1", 0, 2);
        a2_ = Insert(tree_, a_, TVI_LAST, u"A2", 0, 3);
        a2a_ = Insert(tree_, a2_, TVI_LAST, u"A2a", 0, 4);
        b_ = Insert(tree_, TVI_ROOT, TVI_LAST, u"B", 0, 5);
        c_ = Insert(tree_, TVI_ROOT, TVI_LAST, u"C", 1, 6);
        // Comes last, so that a test's notes begin with what its own first message causes.
        Notes().clear();
    }
    HWND tree_{};
    HTREEITEM a_{}, a1_{}, a2_{}, a2a_{}, b_{}, c_{};
};

// The part of a note a sequence compares.
struct Seen {
    // States, parameters and counts are left out: tests that care about them read the notes
    // directly. An item of 0 means the notification names none on that side.
    UINT code;
    UINT action;
    uint32_t oldItem;
    uint32_t newItem;
    bool operator==(const Seen&) const = default;
};

// Comparing the whole result checks the number and the order of the notes at once, so one
// notification too many fails as well as one missing.
std::vector<Seen> Sequence(const std::vector<Note>& notes) {
    std::vector<Seen> out;
    for (const Note& n : notes) out.push_back({n.code, n.action, n.oldItem, n.newItem});
    return out;
}

// gtest finds this by argument lookup, so it must stay in the namespace of Seen. The notification
// codes are small negative numbers held unsigned; the cast prints them as such.
void PrintTo(const Seen& s, std::ostream* os) {
    *os << "{code " << static_cast<int>(s.code) << ", action " << s.action << ", old " << s.oldItem << ", new "
        << s.newItem << "}";
}

TEST_F(TreeNotifyTest, TheFirstExpansionIsNotifiedBeforeAndAfterWithTheItemsStateAndParameter) {
    ASSERT_TRUE(Expand(tree_, a_, TVE_EXPAND));
    const auto& notes = Notes();
    // Fatal, because the lines below index both notes.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].code, TVN_ITEMEXPANDING);
    EXPECT_EQ(notes[1].code, TVN_ITEMEXPANDED);
    for (const Note& n : notes) {
        EXPECT_EQ(n.action, TVE_EXPAND);
        EXPECT_EQ(n.newItem, a_.value);
        // An expansion concerns one item, which travels as the new one; the old side stays empty.
        EXPECT_EQ(n.oldItem, 0u);
        EXPECT_EQ(n.newParam, 1);
        EXPECT_EQ(n.id, static_cast<UINT_PTR>(tree_test::kTreeId));
        EXPECT_EQ(n.from, tree_);
    }
    // Other state bits may be set, so just the bit in question is compared. Each note carries the
    // state at its own moment, which is how a parent can tell the two apart.
    EXPECT_EQ(notes[0].newState & TVIS_EXPANDED, 0u);  // before the change
    EXPECT_EQ(notes[1].newState & (TVIS_EXPANDED | TVIS_EXPANDEDONCE), TVIS_EXPANDED | TVIS_EXPANDEDONCE);
    EXPECT_EQ(Rows(tree_), (std::vector<std::u16string>{u"A", u"A1", u"A2", u"B", u"C"}));
}

TEST_F(TreeNotifyTest, OnceExpandedTheMessageChangesTheItemWithoutNotifying) {
    ASSERT_TRUE(Expand(tree_, a_, TVE_EXPAND));
    // The first expansion is needed to set TVIS_EXPANDEDONCE but is itself notified, so its notes
    // are dropped.
    Notes().clear();
    EXPECT_FALSE(Expand(tree_, a_, TVE_EXPAND));  // already expanded: no change, nothing sent
    EXPECT_TRUE(Expand(tree_, a_, TVE_COLLAPSE));
    EXPECT_EQ(Rows(tree_), (std::vector<std::u16string>{u"A", u"B", u"C"}));
    EXPECT_FALSE(Expand(tree_, a_, TVE_COLLAPSE));  // already collapsed
    // The item is closed at this point, so the toggle opens it; the rows below show its children
    // again.
    EXPECT_TRUE(Expand(tree_, a_, TVE_TOGGLE));
    EXPECT_EQ(Rows(tree_), (std::vector<std::u16string>{u"A", u"A1", u"A2", u"B", u"C"}));
    EXPECT_TRUE(Notes().empty());
    // B has neither a child nor a button, so the request changes nothing, and the parent is not
    // asked even though B was not expanded before.
    EXPECT_FALSE(Expand(tree_, b_, TVE_EXPAND));  // nothing to expand
    EXPECT_FALSE(Expand(tree_, b_, TVE_TOGGLE));
    EXPECT_TRUE(Notes().empty());
}

TEST_F(TreeNotifyTest, AParentRefusingTheExpansionKeepsTheItemClosed) {
    // What this returns becomes the parent's reply. TRUE to the "expanding" notification refuses;
    // the other notifications get the neutral FALSE.
    Answer() = [](const NMHDR* h) { return h->code == TVN_ITEMEXPANDING ? TRUE : FALSE; };
    EXPECT_FALSE(Expand(tree_, a_, TVE_EXPAND));
    EXPECT_EQ(State(tree_, a_) & TVIS_EXPANDED, 0u);
    // The question is the one note: a refused expansion is not followed by TVN_ITEMEXPANDED.
    EXPECT_EQ(Sequence(Notes()), (std::vector<Seen>{{TVN_ITEMEXPANDING, TVE_EXPAND, 0, a_.value}}));
    EXPECT_EQ(Rows(tree_), (std::vector<std::u16string>{u"A", u"B", u"C"}));
}

// What a lazily filled tree does: the item has a button and no child; the parent adds the
// children while it hears of the expansion.
TEST_F(TreeNotifyTest, ChildrenAddedWhileExpandingShowAtOnce) {
    HWND tree = tree_;
    HTREEITEM c = c_;
    Answer() = [tree, c](const NMHDR* h) {
        // Filling on this code alone matters: the handler also hears TVN_ITEMEXPANDED and would
        // otherwise add the pair twice.
        if (h->code == TVN_ITEMEXPANDING) {
            Insert(tree, c, TVI_SORT, u"two");
            Insert(tree, c, TVI_SORT, u"one");
        }
        return LRESULT(0);
    };
    ASSERT_TRUE(Expand(tree_, c_, TVE_EXPAND));
    ASSERT_EQ(Notes().size(), 2u);
    // The first count is still 6, so a note is recorded before the handler runs and adds its two
    // items.
    EXPECT_EQ(Notes()[0].count, 6u);
    EXPECT_EQ(Notes()[1].count, 8u);  // the children are there when the expansion is told done
    // Inserted as "two", then "one": TVI_SORT puts them in order even in the middle of an
    // expansion.
    EXPECT_EQ(Children(tree_, c_), (std::vector<std::u16string>{u"one", u"two"}));
    EXPECT_EQ(Rows(tree_), (std::vector<std::u16string>{u"A", u"B", u"C", u"one", u"two"}));
}

TEST_F(TreeNotifyTest, CollapseResetDeletesTheChildrenAndTheNextExpansionIsNotifiedAgain) {
    ASSERT_TRUE(Expand(tree_, a_, TVE_EXPAND));
    Notes().clear();
    // The reset flag is given together with TVE_COLLAPSE: the item is closed and its whole subtree
    // is deleted.
    EXPECT_TRUE(Expand(tree_, a_, TVE_COLLAPSE | TVE_COLLAPSERESET));
    // The children go from last to first, each after its own children: A2a, A2, A1. Deleting A
    // itself goes from the first child on, so the two orders must not be mixed up.
    EXPECT_EQ(Sequence(Notes()), (std::vector<Seen>{{TVN_DELETEITEM, 0, a2a_.value, 0},
                                                     {TVN_DELETEITEM, 0, a2_.value, 0},
                                                     {TVN_DELETEITEM, 0, a1_.value, 0}}));
    EXPECT_EQ(Notes()[0].oldParam, 4);
    EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 3);
    // Clearing TVIS_EXPANDEDONCE is what makes a later expansion notify again; a plain collapse
    // keeps it.
    EXPECT_EQ(State(tree_, a_) & (TVIS_EXPANDED | TVIS_EXPANDEDONCE), 0u);
    EXPECT_FALSE(Next(tree_, TVGN_CHILD, a_));
    // Without children or a button there is nothing more to expand.
    Notes().clear();
    EXPECT_FALSE(Expand(tree_, a_, TVE_EXPAND));
    EXPECT_TRUE(Notes().empty());
    // C has its button: after a reset it is told of the next expansion again.
    ASSERT_TRUE(Expand(tree_, c_, TVE_EXPAND));
    ASSERT_TRUE(Expand(tree_, c_, TVE_COLLAPSE | TVE_COLLAPSERESET));
    Notes().clear();
    // Without the reset before it, this expansion would succeed in silence, as C had been expanded
    // once.
    ASSERT_TRUE(Expand(tree_, c_, TVE_EXPAND));
    EXPECT_EQ(Sequence(Notes()), (std::vector<Seen>{{TVN_ITEMEXPANDING, TVE_EXPAND, 0, c_.value},
                                                     {TVN_ITEMEXPANDED, TVE_EXPAND, 0, c_.value}}));
}

TEST_F(TreeNotifyTest, SelectingIsAskedThenToldWithBothItems) {
    ASSERT_TRUE(Select(tree_, b_));
    // The second selection starts from an existing caret, so both sides of its two notes are
    // filled; in the first pair the old item is 0.
    ASSERT_TRUE(Select(tree_, c_));
    EXPECT_EQ(Sequence(Notes()), (std::vector<Seen>{{TVN_SELCHANGING, TVC_UNKNOWN, 0, b_.value},
                                                     {TVN_SELCHANGED, TVC_UNKNOWN, 0, b_.value},
                                                     {TVN_SELCHANGING, TVC_UNKNOWN, b_.value, c_.value},
                                                     {TVN_SELCHANGED, TVC_UNKNOWN, b_.value, c_.value}}));
    const auto& n = Notes();
    // Notes 2 and 3 are the second selection. The states in the question are those before the
    // change, B selected and C not; in the report they have swapped.
    EXPECT_EQ(n[2].newState & TVIS_SELECTED, 0u);
    EXPECT_EQ(n[2].oldState & TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_EQ(n[3].newState & TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_EQ(n[3].oldState & TVIS_SELECTED, 0u);
    EXPECT_EQ(n[3].newParam, 6);
    EXPECT_EQ(n[3].oldParam, 5);
    EXPECT_EQ(State(tree_, c_) & TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_EQ(State(tree_, b_) & TVIS_SELECTED, 0u);
    Notes().clear();
    // Succeeds without a change, unlike expanding an item that is already open, which returns
    // FALSE.
    EXPECT_TRUE(Select(tree_, c_));  // already the caret: nothing to tell
    EXPECT_TRUE(Notes().empty());
}

TEST_F(TreeNotifyTest, ARefusedSelectionLeavesTheCaret) {
    ASSERT_TRUE(Select(tree_, b_));
    // Installed after the first selection, which it would have refused as well.
    Answer() = [](const NMHDR* h) { return h->code == TVN_SELCHANGING ? TRUE : FALSE; };
    Notes().clear();
    EXPECT_FALSE(Select(tree_, c_));
    EXPECT_EQ(Next(tree_, TVGN_CARET), b_);
    // The question still names both items, but no TVN_SELCHANGED follows, and the caret stays
    // where it was.
    EXPECT_EQ(Sequence(Notes()), (std::vector<Seen>{{TVN_SELCHANGING, TVC_UNKNOWN, b_.value, c_.value}}));
}

TEST_F(TreeNotifyTest, SelectingAHiddenItemOpensItsParentsFirst) {
    // A2a lies under two closed items. They open from the outside in, A before A2, each with its
    // own pair of notes, and the selection is asked about once the item has a row.
    ASSERT_TRUE(Select(tree_, a2a_));
    EXPECT_EQ(Sequence(Notes()), (std::vector<Seen>{{TVN_ITEMEXPANDING, TVE_EXPAND, 0, a_.value},
                                                     {TVN_ITEMEXPANDED, TVE_EXPAND, 0, a_.value},
                                                     {TVN_ITEMEXPANDING, TVE_EXPAND, 0, a2_.value},
                                                     {TVN_ITEMEXPANDED, TVE_EXPAND, 0, a2_.value},
                                                     {TVN_SELCHANGING, TVC_UNKNOWN, 0, a2a_.value},
                                                     {TVN_SELCHANGED, TVC_UNKNOWN, 0, a2a_.value}}));
    EXPECT_EQ(Rows(tree_), (std::vector<std::u16string>{u"A", u"A1", u"A2", u"A2a", u"B", u"C"}));
}

TEST_F(TreeNotifyTest, SelectingNothingClearsTheCaret) {
    ASSERT_TRUE(Select(tree_, b_));
    Notes().clear();
    // The null handle is a valid request here, not a failure: the notes carry B as the old item
    // and 0 as the new one.
    EXPECT_TRUE(Select(tree_, HTREEITEM()));
    EXPECT_FALSE(Next(tree_, TVGN_CARET));
    EXPECT_EQ(State(tree_, b_) & TVIS_SELECTED, 0u);
    EXPECT_EQ(Sequence(Notes()), (std::vector<Seen>{{TVN_SELCHANGING, TVC_UNKNOWN, b_.value, 0},
                                                     {TVN_SELCHANGED, TVC_UNKNOWN, b_.value, 0}}));
}

TEST_F(TreeNotifyTest, CollapsingAroundTheCaretHandsItToTheCollapsedItem) {
    // This also opens A and A2 and marks them as expanded once, so the collapse below sends no
    // notes of its own.
    ASSERT_TRUE(Select(tree_, a2a_));
    Notes().clear();
    ASSERT_TRUE(Expand(tree_, a_, TVE_COLLAPSE));  // expanded once: only the selection is told
    // The caret goes to A, the item being closed, not to the nearer parent A2, whose row
    // disappears as well.
    EXPECT_EQ(Next(tree_, TVGN_CARET), a_);
    EXPECT_EQ(Sequence(Notes()), (std::vector<Seen>{{TVN_SELCHANGING, TVC_UNKNOWN, a2a_.value, a_.value},
                                                     {TVN_SELCHANGED, TVC_UNKNOWN, a2a_.value, a_.value}}));
}

TEST_F(TreeNotifyTest, DeletingAnItemTakesItsChildrenFirstThenTheItem) {
    ASSERT_TRUE(Delete(tree_, a_));
    // From the first child on, and each item after its own children, so a parent that frees data
    // by parameter still has the owner's when a child goes.
    EXPECT_EQ(Sequence(Notes()), (std::vector<Seen>{{TVN_DELETEITEM, 0, a1_.value, 0},
                                                     {TVN_DELETEITEM, 0, a2a_.value, 0},
                                                     {TVN_DELETEITEM, 0, a2_.value, 0},
                                                     {TVN_DELETEITEM, 0, a_.value, 0}}));
    std::vector<LPARAM> params;
    for (const Note& n : Notes()) params.push_back(n.oldParam);
    // The same order seen through the parameters: A1, A2a, A2, A.
    EXPECT_EQ(params, (std::vector<LPARAM>{2, 4, 3, 1}));
    EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 2);
    // Text gives this marker for a handle the tree no longer knows. A2 was not deleted by name, so
    // its handle has to die with its ancestor's.
    EXPECT_EQ(Text(tree_, a2_), u"<none>");  // the handles are gone
    EXPECT_FALSE(Delete(tree_, a2_));
    EXPECT_EQ(Children(tree_, TVI_ROOT), (std::vector<std::u16string>{u"B", u"C"}));
}

TEST_F(TreeNotifyTest, DeletingTheRootTakesEverything) {
    // The caret sits on an item that is about to go, so a selection note among the deletions would
    // show.
    ASSERT_TRUE(Select(tree_, a1_));
    Notes().clear();
    ASSERT_TRUE(Delete(tree_, TVI_ROOT));
    EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 0);
    // One note for each of the six items. No selection is reported, as there is no item left for
    // the caret to move to.
    EXPECT_EQ(TreeNotes().size(), 6u);
    for (const Note& n : TreeNotes()) EXPECT_EQ(n.code, TVN_DELETEITEM);
    EXPECT_FALSE(Next(tree_, TVGN_CARET));
    EXPECT_FALSE(Next(tree_, TVGN_ROOT));
}

// Items are given by name because the cases are built before any tree exists and so before there
// are handles.
struct SuccessorCase {
    const char* name;
    const char* selected;  // the caret before the deletion
    const char* deleted;
    const char* caret;  // after it; "" for none
    bool moves = true;  // the caret was inside what went
};

class TreeSuccessorTest : public TreeNotifyTest, public ::testing::WithParamInterface<SuccessorCase> {
protected:
    HTREEITEM Named(const char* name) {
        std::string n = name;
        if (n == "A") return a_;
        if (n == "A1") return a1_;
        if (n == "A2") return a2_;
        if (n == "A2a") return a2a_;
        if (n == "B") return b_;
        if (n == "C") return c_;
        // The empty name ends here and gives the null handle, which stands for no caret.
        return {};
    }
};

TEST_P(TreeSuccessorTest, TheCaretOfADeletedItemMovesToItsNeighbour) {
    const SuccessorCase& c = GetParam();
    ASSERT_TRUE(Select(tree_, Named(c.selected)));
    // Drops the notes of the selection, which for A2a include the opening of its parents.
    Notes().clear();
    ASSERT_TRUE(Delete(tree_, Named(c.deleted)));
    HTREEITEM expected = Named(c.caret);
    EXPECT_EQ(Next(tree_, TVGN_CARET), expected);
    // The deletions are filtered out, as their number differs from case to case.
    std::vector<Seen> selection;
    for (const Note& n : Notes())
        if (n.code == TVN_SELCHANGING || n.code == TVN_SELCHANGED) selection.push_back({n.code, n.action, n.oldItem, n.newItem});
    // The old item is expected as 0: when the selection is told, the item that held the caret is
    // already gone.
    if (c.moves && expected)
        EXPECT_EQ(selection, (std::vector<Seen>{{TVN_SELCHANGING, TVC_UNKNOWN, 0, expected.value},
                                                {TVN_SELCHANGED, TVC_UNKNOWN, 0, expected.value}}));
    else
        EXPECT_TRUE(selection.empty());
    // Every deletion is told before the selection moves.
    ASSERT_FALSE(Notes().empty());
    EXPECT_EQ(Notes().front().code, TVN_DELETEITEM);
}

// The successor is the previous sibling, else the parent, else the next sibling. C goes to B; A1
// goes up to A although A2 follows it; A has neither a previous sibling nor a parent and goes to
// B. With the caret on A2a and A2 deleted, the search starts from A2, so A1 gets it. Deleting A
// leaves a caret on B alone.
INSTANTIATE_TEST_SUITE_P(Deletions, TreeSuccessorTest,
                         ::testing::Values(SuccessorCase{"PreviousSibling", "C", "C", "B"},
                                           SuccessorCase{"ParentWhenFirstChild", "A1", "A1", "A"},
                                           SuccessorCase{"NextSiblingAtTheTop", "A", "A", "B"},
                                           SuccessorCase{"OfTheDeletedAncestor", "A2a", "A2", "A1"},
                                           SuccessorCase{"AnotherItemLeavesTheCaret", "B", "A", "B", false}),
                         [](const ::testing::TestParamInfo<SuccessorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TreeNotifyTest, DestroyingTheTreeTellsOfEveryItem) {
    // The window's destruction reports the items like a deletion of the root does, so a parent can
    // release what it keeps for each item either way.
    DestroyWindow(tree_);
    EXPECT_EQ(TreeNotes().size(), 6u);
    for (const Note& n : TreeNotes()) EXPECT_EQ(n.code, TVN_DELETEITEM);
}

// A parent that destroys the tree while it answers leaves nothing behind that runs on.
TEST_F(TreeNotifyTest, AParentDestroyingTheTreeWhileAnsweringEndsTheChange) {
    HWND tree = tree_;
    Answer() = [tree](const NMHDR* h) {
        // The window goes while the expansion is still waiting for this reply, so the tree has to
        // notice afterwards that it is gone before touching the item again.
        if (h->code == TVN_ITEMEXPANDING) DestroyWindow(tree);
        return LRESULT(0);
    };
    // FALSE although the reply did not refuse: the change was not completed.
    EXPECT_FALSE(Expand(tree_, a_, TVE_EXPAND));
    EXPECT_FALSE(IsWindow(tree_));
}

}  // namespace
