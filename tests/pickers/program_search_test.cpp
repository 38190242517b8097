// Program search over a device's object store: the suffix filter, one directory level per
// listing, the search pattern and the full path of a node, with their 259-character cuts.
#include <windows.h>

#include <string>
#include <vector>

#include "pickers/picker_context.h"
#include "pickers/program_search.h"
#include "tests/pickers/picker_tree_fake.h"
#include "tests/support/device_fixture.h"

namespace {

using ce::testing::DeviceTest;
using pickers_test::FakeTree;
using Names = std::vector<std::u16string>;

// Exercises the program search against a fake tree and a device's file store. Expanding a node
// turns its ancestors' texts into a search pattern, lists that one directory and adds the results
// as child nodes; a chosen node is turned back into a full path and checked against the filter.
// Adding entries reads the filter from the global picker context, while building a path takes it
// as an argument, so the fixture sets the global one before each test and resets it afterwards.
const WCHAR* const kProgramFilter = u"exe.|knl.";

struct FilterCase {
    const char16_t* name;
    const char16_t* filter;
    bool passes;
};

// Up to four characters are taken from the end of the name, reversed and looked for as a substring
// of the filter, with case respected. So link.lnk gives "knl." and passes, SETUP.EXE gives "EXE."
// and fails, and x.exe.bak gives "kab." and fails. A filter of exactly "*." skips this comparison.
TEST(MatchesFilter, TheLastFourCharactersBackwardsOccurInTheFilter) {
    const FilterCase cases[] = {
        {u"tool.exe", kProgramFilter, true},
        {u"setup.exe", kProgramFilter, true},
        {u"SETUP.EXE", kProgramFilter, false},
        {u"link.lnk", kProgramFilter, true},
        {u"link.Lnk", kProgramFilter, false},
        {u"notes.txt", kProgramFilter, false},
        {u"k", kProgramFilter, true},       // "k" occurs in the filter
        {u"xe", kProgramFilter, true},      // backwards "ex"
        {u"exe", kProgramFilter, true},     // backwards "exe"
        {u"q", kProgramFilter, false},
        {u"", kProgramFilter, true},        // the empty suffix occurs everywhere
        {u"x.exe.bak", kProgramFilter, false},
        {u"toolexe", kProgramFilter, false},  // "exel" is not in the filter, though "exe" is
        {u"anything.TXT", u"*.", true},
        {u"noext", u"*.", true},
        {u"a.cpl", u"*.*", false},          // only "*." exactly accepts every name
        {u"a.cpl", u"lpc.", true},
    };
    for (const auto& c : cases) {
        // MatchesFilter needs a writable name, so it works on a copy; the second copy shows
        // whether the text came back unchanged.
        std::u16string name = c.name;
        std::u16string before = name;
        EXPECT_EQ(MatchesFilter(name.data(), c.filter), c.passes)
            << std::string(before.begin(), before.end()) << " with " << std::string(c.filter, c.filter + 4);
        EXPECT_EQ(name, before) << "the name is restored";
    }
}

class ProgramSearchTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        wcscpy(pickerContext.filterText, kProgramFilter);
    }
    void TearDown() override {
        pickerContext = PickerContext();
        DeviceTest::TearDown();
    }
    HTREEITEM Root() { return AddFileEntry(FakeTree::Window(), u"\\", HTREEITEM(), TRUE); }
    // Expands a node as the picker does: its search pattern, then one directory level.
    void Expand(HTREEITEM node) {
        WCHAR pattern[MAX_PATH];
        // A failed ASSERT leaves this helper but not the calling test, which carries on with
        // whatever the tree holds.
        ASSERT_EQ(BuildSearchPattern(FakeTree::Window(), node, pattern), 1);
        EXPECT_EQ(ListDirectory(FakeTree::Window(), pattern, node), 1);
    }
    std::u16string Path(HTREEITEM node, bool* acceptable, const WCHAR* filter = kProgramFilter) {
        WCHAR path[MAX_PATH];
        BuildEntryPath(FakeTree::Window(), node, filter, path, acceptable);
        return path;
    }
    // The fixture object is built anew for each test, so the nodes of one test do not reach the
    // next.
    FakeTree tree;
};

TEST_F(ProgramSearchTest, TheRootIsADirectoryNodeAtTheTopLevel) {
    HTREEITEM root = Root();
    ASSERT_TRUE(root);
    const auto& node = tree.Node(root);
    EXPECT_EQ(node.text, u"\\");
    EXPECT_FALSE(node.parent);
    EXPECT_EQ(node.image, 1);
    EXPECT_TRUE(node.hasChildren);
    EXPECT_EQ(node.position, NODE_SORTED);
}

TEST_F(ProgramSearchTest, ExpandingListsOneLevelWithDirectoriesUnfilteredAndFilesFiltered) {
    // Apps and Deep are not created on their own; the listing below relies on PutDeviceFile making
    // the parent directories.
    for (const char16_t* path : {u"\\Apps\\setup.exe", u"\\Apps\\SETUP2.EXE", u"\\Apps\\k", u"\\Apps\\readme.txt",
                                 u"\\Apps\\Go.lnk", u"\\Apps\\Deep\\inner.exe", u"\\Apps\\xe"})
        ASSERT_TRUE(PutDeviceFile(path, "x"));
    ASSERT_TRUE(CreateDirectoryW(u"\\Apps\\Backup.exe", nullptr));
    // Reversed, this name ends in "txt." and would fail the filter, so its node can appear only
    // because directories bypass it.
    ASSERT_TRUE(CreateDirectoryW(u"\\Apps\\notes.txt", nullptr));
    ASSERT_TRUE(PutDeviceFile(u"\\Apps\\hidden.exe", "x"));
    // Hidden and system attributes do not keep an entry out of the listing; the same goes for the
    // Secret directory below.
    ASSERT_TRUE(SetFileAttributesW(u"\\Apps\\hidden.exe", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(CreateDirectoryW(u"\\Apps\\Secret", nullptr));
    ASSERT_TRUE(SetFileAttributesW(u"\\Apps\\Secret", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));

    HTREEITEM root = Root();
    Expand(root);
    HTREEITEM apps = tree.Child(root, u"Apps");
    ASSERT_TRUE(apps);
    Expand(apps);
    // Missing are SETUP2.EXE, whose upper-case suffix fails, and readme.txt. The short names k and
    // xe pass because "k" and "ex" occur in the filter.
    EXPECT_EQ(tree.Children(apps),
              (Names{u"Backup.exe", u"Deep", u"Go.lnk", u"hidden.exe", u"k", u"notes.txt", u"Secret", u"setup.exe",
                     u"xe"}));
    EXPECT_TRUE(tree.Children(tree.Child(apps, u"Deep")).empty()) << "one level per expansion";

    struct Expected {
        const char16_t* name;
        int image;
        BOOL hasChildren;
    };
    // Image and expand button follow the entry's kind, not its name: the directory Backup.exe gets
    // image 1 and a button, the file setup.exe image 2 and none.
    for (const Expected& e : {Expected{u"Backup.exe", 1, TRUE}, Expected{u"notes.txt", 1, TRUE},
                              Expected{u"Deep", 1, TRUE}, Expected{u"Secret", 1, TRUE},
                              Expected{u"setup.exe", 2, FALSE},
                              Expected{u"k", 2, FALSE}}) {
        const auto& node = tree.Node(tree.Child(apps, e.name));
        EXPECT_EQ(node.image, e.image) << std::string(e.name, e.name + 3);
        EXPECT_EQ(node.hasChildren, e.hasChildren) << std::string(e.name, e.name + 3);
        EXPECT_EQ(node.position, NODE_SORTED);
    }
}

TEST_F(ProgramSearchTest, TheRootListsTopLevelDirectoriesAndPassingFiles) {
    ASSERT_TRUE(PutDeviceFile(u"\\top.exe", "x"));
    ASSERT_TRUE(PutDeviceFile(u"\\top.txt", "x"));
    HTREEITEM root = Root();
    Expand(root);
    // The device has top-level entries of its own, such as Windows, so single names are looked up
    // instead of comparing the whole list.
    const Names children = tree.Children(root);
    EXPECT_NE(std::find(children.begin(), children.end(), u"Windows"), children.end());
    EXPECT_NE(std::find(children.begin(), children.end(), u"top.exe"), children.end());
    EXPECT_EQ(std::find(children.begin(), children.end(), u"top.txt"), children.end());
    EXPECT_TRUE(tree.Node(tree.Child(root, u"Windows")).hasChildren);
}

TEST_F(ProgramSearchTest, DotEntriesAndAFailingSearchAddNothing) {
    HTREEITEM root = Root();
    // This filter accepts every name, so the refusals below come from the dot names themselves.
    wcscpy(pickerContext.filterText, u"*.");
    EXPECT_FALSE(AddFileEntry(FakeTree::Window(), u".", root, TRUE));
    EXPECT_FALSE(AddFileEntry(FakeTree::Window(), u"..", root, TRUE));
    EXPECT_FALSE(AddFileEntry(FakeTree::Window(), u"..", root, FALSE));
    // The result is 1 even for a missing directory, so callers cannot tell a failed search from an
    // empty one by it.
    EXPECT_EQ(ListDirectory(FakeTree::Window(), u"\\Nowhere\\*.*", root), 1);
    ASSERT_TRUE(CreateDirectoryW(u"\\Empty", nullptr));
    EXPECT_EQ(ListDirectory(FakeTree::Window(), u"\\Empty\\*.*", root), 1);
    EXPECT_EQ(tree.Size(), 1u);
}

TEST_F(ProgramSearchTest, SearchPatternsFollowTheAncestors) {
    HTREEITEM root = Root();
    HTREEITEM windows = tree.Add(root, u"Windows");
    HTREEITEM startMenu = tree.Add(windows, u"Start Menu");
    // A top-level node other than the root: with no backslash above it, its pattern starts with
    // the bare name.
    HTREEITEM library = tree.Add(HTREEITEM(), u"x.cpl");
    struct Case {
        HTREEITEM node;
        const char16_t* pattern;
    };
    for (const Case& c : {Case{root, u"\\*.*"}, Case{windows, u"\\Windows\\*.*"},
                          Case{startMenu, u"\\Windows\\Start Menu\\*.*"}, Case{library, u"x.cpl\\*.*"}}) {
        WCHAR pattern[MAX_PATH];
        ASSERT_EQ(BuildSearchPattern(FakeTree::Window(), c.node, pattern), 1);
        EXPECT_EQ(std::u16string(pattern), c.pattern);
    }
}

TEST_F(ProgramSearchTest, AnUnreadableTextGivesNoPattern) {
    HTREEITEM root = Root();
    HTREEITEM windows = tree.Add(root, u"Windows");
    HTREEITEM child = tree.Add(windows, u"Sub");
    WCHAR pattern[MAX_PATH];
    // Leaving the unreadable part out would give \Sub\*.* for the child, a different directory, so
    // the whole pattern has to fail.
    tree.Node(windows).unreadable = true;
    EXPECT_EQ(BuildSearchPattern(FakeTree::Window(), child, pattern), 0) << "an ancestor";
    EXPECT_EQ(BuildSearchPattern(FakeTree::Window(), windows, pattern), 0) << "the node itself";
}

TEST_F(ProgramSearchTest, EntryPathsAndWhetherTheyAreAcceptable) {
    HTREEITEM root = Root();
    HTREEITEM windows = tree.Add(root, u"Windows");
    HTREEITEM tool = tree.Add(windows, u"tool.exe");
    HTREEITEM backup = tree.Add(windows, u"Backup.exe");
    HTREEITEM upper = tree.Add(windows, u"SETUP.EXE");
    HTREEITEM link = tree.Add(tree.Add(windows, u"Start Menu"), u"Go.lnk");
    struct Case {
        HTREEITEM node;
        const char16_t* path;
        bool acceptable;
    };
    for (const Case& c : {Case{root, u"\\", false}, Case{windows, u"\\Windows", false},
                          Case{tool, u"\\Windows\\tool.exe", true}, Case{backup, u"\\Windows\\Backup.exe", true},
                          Case{upper, u"\\Windows\\SETUP.EXE", false},
                          Case{link, u"\\Windows\\Start Menu\\Go.lnk", true}}) {
        // Starts as the opposite of the expected value, so the check fails if BuildEntryPath
        // leaves the flag unwritten.
        bool acceptable = !c.acceptable;
        EXPECT_EQ(Path(c.node, &acceptable), c.path);
        EXPECT_EQ(acceptable, c.acceptable) << std::string(c.path, c.path + 5);
    }
}

TEST_F(ProgramSearchTest, LongPathsAreCutTo259Characters) {
    // A device path as deep as the store allows, then names past it in the tree alone.
    HTREEITEM node = Root();
    std::u16string full;
    // Each level adds a backslash and 50 letters, 306 characters in all; \tool.exe brings the path
    // to 315.
    for (int i = 0; i < 6; ++i) {
        std::u16string name = std::u16string(50, static_cast<char16_t>(u'a' + i));
        node = tree.Add(node, name);
        full += u"\\" + name;
    }
    node = tree.Add(node, u"tool.exe");
    full += u"\\tool.exe";
    ASSERT_GT(full.size(), 259u);
    bool acceptable = false;
    const std::u16string path = Path(node, &acceptable);
    // The cut keeps five whole levels, 255 characters, and \fff of the sixth, so tool.exe is no
    // longer in the path.
    EXPECT_EQ(path, full.substr(0, 259));
    EXPECT_TRUE(acceptable) << "the filter sees the node's own name";

    WCHAR pattern[MAX_PATH];
    ASSERT_EQ(BuildSearchPattern(FakeTree::Window(), node, pattern), 1);
    // With its terminator this exactly fills the MAX_PATH buffer of 260.
    EXPECT_EQ(std::u16string(pattern).size(), 259u);

    // A 300-character name is cut to 259 as it becomes a node.
    wcscpy(pickerContext.filterText, u"*.");
    const std::u16string longName(300, u'n');
    // The program filter would reject this name, since "nnnn" does not occur in it; "*." lets it
    // through to the cut.
    HTREEITEM cut = AddFileEntry(FakeTree::Window(), longName.c_str(), HTREEITEM(), FALSE);
    ASSERT_TRUE(cut);
    EXPECT_EQ(tree.Node(cut).text, longName.substr(0, 259));
}

}  // namespace
