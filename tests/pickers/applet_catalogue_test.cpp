// The applet catalogue against the device's applet libraries: which files of \windows become
// library nodes, the applet protocol as the caller speaks it, and the target texts.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/debug_log.h"
#include "pickers/applet_catalogue.h"
#include "tests/pickers/picker_tree_fake.h"
#include "tests/support/device_fixture.h"

namespace {

using ce::testing::DeviceTest;
using pickers_test::FakeTree;
using Names = std::vector<std::u16string>;

class AppletCatalogueTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        logEnabled = 1;
    }
    void TearDown() override {
        logEnabled = 0;
        DeviceTest::TearDown();
    }
    void Install(const std::string& built, const std::u16string& name) {
        InstallModule(built, u"\\Windows\\" + name);
    }
    std::string Log() { return ReadDeviceFile(u"\\tarnbit.txt").value_or(""); }
    std::string AppletLog() { return ReadDeviceFile(u"\\goodcpl.log").value_or(""); }
    // The log's messages without their time and memory lines.
    std::vector<std::string> LogMessages() {
        std::vector<std::string> lines;
        const std::string log = Log();
        size_t at = 0;
        while ((at = log.find(">>>\r\n", at)) != std::string::npos) {
            at += 5;
            const size_t end = log.find("\r\n", at);
            lines.push_back(log.substr(at, end - at));
        }
        return lines;
    }
    // Expands a library node as the picker does: the node's search pattern is the source.
    HTREEITEM Expand(const std::u16string& library) {
        HTREEITEM node = tree.Add(HTREEITEM(), library);
        GetAppletContents(FakeTree::Window(), (library + u"\\*.*").c_str(), node);
        return node;
    }
    static bool Loaded(const WCHAR* name) { return GetModuleHandleW(name) != HMODULE(); }
    FakeTree tree;
};

TEST_F(AppletCatalogueTest, LibraryNodesAreTheCplFilesOfWindowsInAnyCase) {
    Install("goodcpl.cpl", u"goodcpl.cpl");
    Install("goodcpl.cpl", u"UPPER.CPL");
    Install("goodcpl.cpl", u"a.cpl.cpl");
    ASSERT_TRUE(PutDeviceFile(u"\\Windows\\notes.txt", "x"));
    ASSERT_TRUE(PutDeviceFile(u"\\Windows\\cpl", "x"));
    ASSERT_TRUE(PutDeviceFile(u"\\Windows\\Hidden.Cpl", "x"));
    ASSERT_TRUE(SetFileAttributesW(u"\\Windows\\Hidden.Cpl", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(PutDeviceFile(u"\\elsewhere.cpl", "x"));
    ASSERT_TRUE(CreateDirectoryW(u"\\Windows\\plain.cpl", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"\\Windows\\marked.cpl", nullptr));
    ASSERT_TRUE(SetFileAttributesW(u"\\Windows\\marked.cpl", FILE_ATTRIBUTE_HIDDEN));

    EXPECT_EQ(ListAppletFiles(FakeTree::Window()), 1);
    EXPECT_EQ(tree.Children(HTREEITEM()),
              (Names{u"a.cpl.cpl", u"cplmain.cpl", u"goodcpl.cpl", u"Hidden.Cpl", u"marked.cpl", u"UPPER.CPL"}));
    for (const char16_t* name : {u"cplmain.cpl", u"UPPER.CPL", u"marked.cpl"}) {
        const auto& node = tree.Node(tree.Child(HTREEITEM(), name));
        EXPECT_EQ(node.image, 1);
        EXPECT_TRUE(node.hasChildren);
        EXPECT_EQ(node.position, NODE_SORTED);
    }
}

TEST_F(AppletCatalogueTest, ExpandingSpeaksTheProtocolWithTheTreeAndReleasesTheLibrary) {
    Install("goodcpl.cpl", u"goodcpl.cpl");
    HTREEITEM node = Expand(u"goodcpl.cpl");
    EXPECT_EQ(tree.Children(node), (Names{u"Good One", u"Good Two"}));
    const auto& first = tree.Node(tree.Child(node, u"Good One"));
    EXPECT_EQ(first.image, 2);
    EXPECT_FALSE(first.hasChildren);
    EXPECT_EQ(first.position, NODE_LAST) << "applets keep their library's order";
    EXPECT_EQ(AppletLog(),
              "attach\nCPL_INIT 0 0 window\nCPL_GETCOUNT 0 0 window\n"
              "CPL_NEWINQUIRE 0 00000000 window\nCPL_NEWINQUIRE 1 00000000 window\n"
              "CPL_EXIT 0 0 window\ndetach\n");
    EXPECT_FALSE(Loaded(u"goodcpl.cpl"));
    EXPECT_EQ(LogMessages(),
              (std::vector<std::string>{"GetAppletContents 1", "GetAppletContents loaded [goodcpl.cpl]",
                                        "GetAppletContents items=2", "cplInfo.szName=Good One", "add to tree",
                                        "add to tree out", "cplInfo.szName=Good Two", "add to tree",
                                        "add to tree out"}));
}

TEST_F(AppletCatalogueTest, TheSystemLibraryListsItsApplets) {
    HTREEITEM node = Expand(u"cplmain.cpl");
    const Names applets = tree.Children(node);
    EXPECT_GT(applets.size(), 10u);
    for (const auto& name : applets) EXPECT_FALSE(name.empty());
    EXPECT_FALSE(Loaded(u"cplmain.cpl"));
    bool acceptable = false;
    WCHAR target[MAX_PATH];
    FormatAppletTarget(applets[3].c_str(), u"cplmain.cpl", target, &acceptable);
    EXPECT_EQ(std::u16string(target), u"\\windows\\cplmain.cpl,3");
    EXPECT_TRUE(acceptable);
    EXPECT_FALSE(Loaded(u"cplmain.cpl"));
}

// Which library a source text names: the text up to its first lower-case ".cpl".
TEST_F(AppletCatalogueTest, TheSourceTextNamesTheLibraryUpToTheFirstLowerCaseSuffix) {
    Install("goodcpl.cpl", u"a.cpl");
    Install("gapcpl.cpl", u"a.cpl.cpl");
    Install("goodcpl.cpl", u"UPPER.CPL");
    struct Case {
        const char16_t* source;
        const char* loaded;  // null: nothing loaded and nothing logged after the first line
        Names applets;
    };
    const Case cases[] = {
        {u"a.cpl.cpl\\*.*", "a.cpl", {u"Good One", u"Good Two"}},
        {u"UPPER.CPL\\*.*", nullptr, {}},
        {u".cp", nullptr, {}},
        {u"", nullptr, {}},
        {u".cpl", ".cpl", {}},  // no such library
        {u"absent.cpl\\*.*", "absent.cpl", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source, c.source + std::char_traits<char16_t>::length(c.source)));
        DeleteFileW(u"\\tarnbit.txt");
        HTREEITEM node = tree.Add(HTREEITEM(), u"library");
        GetAppletContents(FakeTree::Window(), c.source, node);
        EXPECT_EQ(tree.Children(node), c.applets);
        const auto messages = LogMessages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0], "GetAppletContents 1");
        if (c.loaded) {
            ASSERT_GE(messages.size(), 2u);
            EXPECT_EQ(messages[1], "GetAppletContents loaded [" + std::string(c.loaded) + "]");
        } else {
            EXPECT_EQ(messages.size(), 1u);
        }
    }
    EXPECT_FALSE(Loaded(u"a.cpl"));
}

// Libraries that cannot be used give no applet nodes and are released on every path.
TEST_F(AppletCatalogueTest, UnusableLibrariesGiveNoAppletsAndAreReleased) {
    struct Case {
        const char* built;
        const char16_t* name;
        const char* count;  // the logged count, null when CPL_GETCOUNT is not reached
        Names applets;
    };
    const Case cases[] = {
        {"initfails.cpl", u"initfails.cpl", nullptr, {}},
        {"noentry.cpl", u"noentry.cpl", nullptr, {}},
        {"negcount.cpl", u"negcount.cpl", "GetAppletContents items=-3", {}},
        {"badnames.cpl", u"badnames.cpl", "GetAppletContents items=4",
         {u"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF", u"Still Here", u"Still Here"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.built);
        Install(c.built, c.name);
        DeleteFileW(u"\\tarnbit.txt");
        HTREEITEM node = Expand(c.name);
        EXPECT_EQ(tree.Children(node), c.applets);
        EXPECT_FALSE(Loaded(c.name));
        const auto messages = LogMessages();
        const bool counted = std::find(messages.begin(), messages.end(), c.count ? c.count : "") != messages.end();
        EXPECT_EQ(counted, c.count != nullptr);
        EXPECT_EQ(FindAppletIndex(c.name, u"Still Here"), c.applets.empty() ? -1 : 1);
        EXPECT_FALSE(Loaded(c.name));
    }
    // A name that fills its 32 units without a terminator ends there, on expansion and lookup.
    EXPECT_EQ(FindAppletIndex(u"badnames.cpl", u"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"), 0);
}

TEST_F(AppletCatalogueTest, AHugeCountOfNamelessAppletsGivesNoNodes) {
    logEnabled = 0;  // a million empty names would each be logged
    Install("hugecount.cpl", u"hugecount.cpl");
    HTREEITEM node = Expand(u"hugecount.cpl");
    EXPECT_TRUE(tree.Children(node).empty());
    EXPECT_EQ(FindAppletIndex(u"hugecount.cpl", u"x"), -1);
    EXPECT_FALSE(Loaded(u"hugecount.cpl"));
}

TEST_F(AppletCatalogueTest, AnEmptyNameKeepsTheOtherIndices) {
    Install("gapcpl.cpl", u"gapcpl.cpl");
    HTREEITEM node = Expand(u"gapcpl.cpl");
    EXPECT_EQ(tree.Children(node), (Names{u"First", u"Second", u"Fourth"}));
    const auto messages = LogMessages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "cplInfo.szName="), messages.end())
        << "the empty name is logged too";
    struct Case {
        const char16_t* applet;
        int index;
    };
    for (const Case& c : {Case{u"First", 0}, Case{u"Second", 1}, Case{u"Fourth", 3}, Case{u"", -1},
                          Case{u"fourth", -1}, Case{u"Fourt", -1}, Case{u"Gone", -1}})
        EXPECT_EQ(FindAppletIndex(u"gapcpl.cpl", c.applet), c.index);
    EXPECT_EQ(FindAppletIndex(u"absent.cpl", u"First"), -1);
    EXPECT_FALSE(Loaded(u"gapcpl.cpl"));
}

TEST_F(AppletCatalogueTest, LookupsSendNoWindowAndStopAtTheMatch) {
    Install("goodcpl.cpl", u"goodcpl.cpl");
    EXPECT_EQ(FindAppletIndex(u"goodcpl.cpl", u"Good One"), 0);
    EXPECT_EQ(AppletLog(),
              "attach\nCPL_INIT 0 0 none\nCPL_GETCOUNT 0 0 none\nCPL_NEWINQUIRE 0 00000000 none\n"
              "CPL_EXIT 0 0 none\ndetach\n");
    EXPECT_FALSE(Loaded(u"goodcpl.cpl"));
}

TEST_F(AppletCatalogueTest, TwoAppletsOfOneNameBothGiveTheFirstIndex) {
    Install("twincpl.cpl", u"twincpl.cpl");
    HTREEITEM node = Expand(u"twincpl.cpl");
    EXPECT_EQ(tree.Children(node), (Names{u"Twin", u"Middle", u"Twin"}));
    EXPECT_EQ(FindAppletIndex(u"twincpl.cpl", u"Twin"), 0);
    EXPECT_EQ(FindAppletIndex(u"twincpl.cpl", u"Middle"), 1);
    WCHAR target[MAX_PATH];
    bool acceptable = false;
    FormatAppletTarget(u"Twin", u"twincpl.cpl", target, &acceptable);
    EXPECT_EQ(std::u16string(target), u"\\windows\\twincpl.cpl,0");
    EXPECT_TRUE(acceptable);
    EXPECT_FALSE(Loaded(u"twincpl.cpl"));
}

TEST_F(AppletCatalogueTest, TargetTexts) {
    Install("gapcpl.cpl", u"gapcpl.cpl");
    struct Case {
        const char16_t* node;
        const char16_t* parent;
        const char16_t* target;
        bool acceptable;
    };
    for (const Case& c : {Case{u"Fourth", u"gapcpl.cpl", u"\\windows\\gapcpl.cpl,3", true},
                          Case{u"First", u"gapcpl.cpl", u"\\windows\\gapcpl.cpl,0", true},
                          Case{u"Renamed", u"gapcpl.cpl", u"\\windows\\gapcpl.cpl,-1", true},
                          Case{u"gapcpl.cpl", nullptr, u"\\windows\\gapcpl.cpl", false}}) {
        WCHAR target[MAX_PATH];
        bool acceptable = !c.acceptable;
        FormatAppletTarget(c.node, c.parent, target, &acceptable);
        EXPECT_EQ(std::u16string(target), c.target);
        EXPECT_EQ(acceptable, c.acceptable);
    }
    // A library name too long for the target is cut to 259 characters.
    const std::u16string longName(300, u'l');
    WCHAR target[MAX_PATH];
    bool acceptable = true;
    FormatAppletTarget(longName.c_str(), nullptr, target, &acceptable);
    EXPECT_EQ(std::u16string(target), (u"\\windows\\" + longName).substr(0, 259));
}

}  // namespace
