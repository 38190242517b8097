// The control-panel host: the Settings list, the applet protocol as the applets see it,
// misbehaving libraries, command lines that open one applet, and closing.
#include <algorithm>
#include <optional>

#include "tests/controlpanel/controlpanel_fixture.h"
#include "tests/support/stylus.h"

namespace {

using controlpanel_test::ControlPanelTest;
using controlpanel_test::Skip;
using Lines = std::vector<std::string>;

// Runs the host against well-behaved and broken fixture libraries. What an applet was told is read
// from the log that goodcpl.cpl writes, through Recorded; what the host refused is read from the
// trace, through Skips. The log and the trace outlive a host process, so tests that start several
// hosts clear them before each start. With no command line the host lists every applet in
// Settings; with one it opens a single applet and ends by itself. The last test calls the
// command-line parser directly and needs no device.
TEST_F(ControlPanelTest, SettingsListsEveryAppletOfEveryLibraryInOrder) {
    Install("goodcpl.cpl");
    uint32_t pid = StartHost();
    HWND settings = WaitForSettings();
    ASSERT_TRUE(settings);
    DWORD owner = 0;
    GetWindowThreadProcessId(settings, &owner);
    EXPECT_EQ(owner, pid);

    auto entries = ce::probe::ControlPanelEntries();
    ASSERT_EQ(entries.size(), 26u);  // cplmain.cpl's 24, then goodcpl.cpl's 2
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(entries[i].library, u"cplmain.cpl");
        EXPECT_EQ(entries[i].index, i);
        EXPECT_FALSE(entries[i].name.empty());
        EXPECT_TRUE(entries[i].iconValid) << i;
    }
    EXPECT_EQ(entries[0].name, u"Owner Information");
    EXPECT_EQ(entries[23].name, u"Bluetooth");
    EXPECT_EQ(entries[23].info, u"Bluetooth radio and paired devices");

    struct Expected {
        int index;
        const char16_t* name;
        const char16_t* info;
    };
    const Expected good[] = {{0, u"Good One", u"The first well-behaved applet"},
                             {1, u"Good Two", u"The second well-behaved applet"}};
    for (size_t k = 0; k < 2; ++k) {
        const auto& e = entries[24 + k];
        EXPECT_EQ(e.library, u"goodcpl.cpl");
        EXPECT_EQ(e.index, good[k].index);
        EXPECT_EQ(e.name, good[k].name);
        EXPECT_EQ(e.info, good[k].info);
        EXPECT_TRUE(e.iconValid) << "the icon the applet loaded from its resources";
    }

    // What the screen holds: one child window per entry, its text the applet's name.
    std::vector<std::u16string> names;
    for (const auto& e : entries) names.push_back(e.name);
    EXPECT_EQ(ChildTexts(settings), names);
    EXPECT_TRUE(Skips().empty());
    EXPECT_EQ(CloseAndWait(settings, pid), 0);
}

TEST_F(ControlPanelTest, AppletsSeeTheProtocolInOrderFromListingToClosing) {
    Install("goodcpl.cpl");
    uint32_t pid = StartHost();
    HWND settings = WaitForSettings();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(ce::probe::OpenControlPanelEntry(u"Good Two"));
    // The sixth line is CPL_DBLCLK, after attach, CPL_INIT, CPL_GETCOUNT and two inquiries.
    // Waiting for it keeps the close from overtaking the opening.
    ASSERT_TRUE(ce::probe::RunUntil([&] { return Recorded().size() >= 6; }, 1000));
    EXPECT_EQ(CloseAndWait(settings, pid), 0);
    // The record arrives filled with the host's pattern: the applet must write every field.
    EXPECT_EQ(Recorded(), (Lines{
                              "attach",
                              "CPL_INIT 0 0 window",
                              "CPL_GETCOUNT 0 0 window",
                              "CPL_NEWINQUIRE 0 a5a5a5a5 window",
                              "CPL_NEWINQUIRE 1 a5a5a5a5 window",
                              "CPL_DBLCLK 1 201 window",
                              "CPL_STOP 0 101 window",
                              "CPL_STOP 1 201 window",
                              "CPL_EXIT 0 0 window",
                              "detach",
                          }));
    auto opens = Ops("open");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].Text("library"), "goodcpl.cpl");
    EXPECT_EQ(opens[0].Number("applet"), 1);
    EXPECT_EQ(opens[0].Text("name"), "Good Two");
}

TEST_F(ControlPanelTest, ATapOnAnEntryOpensIt) {
    Install("goodcpl.cpl");
    uint32_t pid = StartHost();
    HWND settings = WaitForSettings();
    ASSERT_TRUE(settings);
    HWND entry = ChildWithText(settings, u"Good One");
    ASSERT_TRUE(entry);
    // The entry is an ordinary child window of Settings, so its screen rectangle is all the tap
    // needs.
    RECT r{};
    GetWindowRect(entry, &r);
    ce::testing::TapCentreOf(r);
    EXPECT_TRUE(ce::probe::RunUntil(
        [&] {
            auto lines = Recorded();
            return std::find(lines.begin(), lines.end(), "CPL_DBLCLK 0 101 window") != lines.end();
        },
        1000));
    EXPECT_EQ(CloseAndWait(settings, pid), 0);
}

// One command line and the messages that goodcpl.cpl must log for it.
struct DirectCase {
    const char16_t* commandLine;
    Lines protocol;  // between attach and detach
};

// Each line ends in "none" because there is no Settings window to pass as parent. Only the chosen
// applet is inquired about, so the host knows no data for the other: "goodcpl.cpl,1" gives
// "CPL_STOP 0 0" but "CPL_STOP 1 201". CPL_STOP still goes to both.
const DirectCase kDirect[] = {
    {u"goodcpl.cpl,1",
     {"CPL_INIT 0 0 none", "CPL_GETCOUNT 0 0 none", "CPL_NEWINQUIRE 1 a5a5a5a5 none", "CPL_DBLCLK 1 201 none",
      "CPL_STOP 0 0 none", "CPL_STOP 1 201 none", "CPL_EXIT 0 0 none"}},
    {u"\\Windows\\goodcpl.cpl,0",
     {"CPL_INIT 0 0 none", "CPL_GETCOUNT 0 0 none", "CPL_NEWINQUIRE 0 a5a5a5a5 none", "CPL_DBLCLK 0 101 none",
      "CPL_STOP 0 101 none", "CPL_STOP 1 0 none", "CPL_EXIT 0 0 none"}},
    {u"goodcpl.cpl",  // no number: the first applet
     {"CPL_INIT 0 0 none", "CPL_GETCOUNT 0 0 none", "CPL_NEWINQUIRE 0 a5a5a5a5 none", "CPL_DBLCLK 0 101 none",
      "CPL_STOP 0 101 none", "CPL_STOP 1 0 none", "CPL_EXIT 0 0 none"}},
    // Extra text goes to CPL_STARTWPARMS; this applet leaves it unhandled, so CPL_DBLCLK follows.
    {u" goodcpl.cpl,1,7 ",
     {"CPL_INIT 0 0 none", "CPL_GETCOUNT 0 0 none", "CPL_NEWINQUIRE 1 a5a5a5a5 none",
      "CPL_STARTWPARMS 1 \"7\" none", "CPL_DBLCLK 1 201 none", "CPL_STOP 0 0 none", "CPL_STOP 1 201 none",
      "CPL_EXIT 0 0 none"}},
};

TEST_F(ControlPanelTest, ACommandLineOpensOneAppletWithoutListing) {
    Install("goodcpl.cpl");
    for (const auto& c : kDirect) {
        SCOPED_TRACE(ce::Utf16ToUtf8(c.commandLine));
        // The log stays in the store between hosts, so the lines of the previous round would be
        // compared as well.
        device().Store().Remove(u"\\goodcpl.log");
        uint32_t pid = StartHost(c.commandLine);
        // The test closes no window: the host ends with 0 by itself once the opened applet is
        // done.
        EXPECT_EQ(ce::probe::WaitForExit(pid, 5000), 0);
        Lines expected{"attach"};
        expected.insert(expected.end(), c.protocol.begin(), c.protocol.end());
        expected.push_back("detach");
        EXPECT_EQ(Recorded(), expected);
        EXPECT_FALSE(FindWindowW(ce::kSettingsClass, nullptr)) << "nothing is listed";
    }
}

// A command line that opens nothing, the exit code of the host, and the one skip event that gives
// the reason.
struct BadCommandLine {
    const char16_t* commandLine;
    int64_t exitCode;
    Skip skip;
};

// goodcpl.cpl has applets 0 and 1, so 2 and -1 parse but match nothing, while "two" does not parse
// and the event then names no library. An event for a library leaves out the directory, and 126 in
// the last reason is ERROR_MOD_NOT_FOUND, the same value as the exit code.
const BadCommandLine kBadCommandLines[] = {
    {u",3", ERROR_INVALID_PARAMETER, {"", -1, "names no applet"}},
    {u"goodcpl.cpl,two", ERROR_INVALID_PARAMETER, {"", -1, "names no applet"}},
    {u"goodcpl.cpl,2", ERROR_INVALID_PARAMETER, {"goodcpl.cpl", 2, "no such applet"}},
    {u"\\windows\\goodcpl.cpl,-1", ERROR_INVALID_PARAMETER, {"goodcpl.cpl", -1, "no such applet"}},
    {u"absent.cpl,0", ERROR_MOD_NOT_FOUND, {"absent.cpl", -1, "cannot load (error 126)"}},
};

TEST_F(ControlPanelTest, ACommandLineThatNamesNoAppletEndsTheHostWithAReason) {
    Install("goodcpl.cpl");
    for (const auto& c : kBadCommandLines) {
        SCOPED_TRACE(ce::Utf16ToUtf8(c.commandLine));
        device().TraceLog().Clear();
        device().Store().Remove(u"\\goodcpl.log");
        uint32_t pid = StartHost(c.commandLine);
        EXPECT_EQ(ce::probe::WaitForExit(pid, 5000), c.exitCode);
        EXPECT_EQ(Skips(), std::vector<Skip>{c.skip});
        EXPECT_TRUE(Ops("open").empty());
        auto lines = Recorded();
        // Only the numbers 2 and -1 get as far as loading goodcpl.cpl. The other cases fail
        // earlier and leave no log, so there is no last line to check.
        if (!lines.empty()) {
            EXPECT_EQ(lines.back(), "detach") << "a loaded library is released";
        }
    }
}

TEST_F(ControlPanelTest, AMisbehavingLibraryCostsOnlyItsOwnEntries) {
    for (const char* library :
         {"goodcpl.cpl", "badnames.cpl", "negcount.cpl", "hugecount.cpl", "initfails.cpl", "noentry.cpl"})
        Install(library);
    // Plain text under a .cpl name: loading it fails with 193, ERROR_BAD_EXE_FORMAT. The folder
    // also matches *.cpl, yet must not even be reported as skipped.
    ASSERT_TRUE(device().Store().PutFile(u"\\Windows\\junk.cpl", "not a module"));
    ASSERT_TRUE(CreateDirectoryW(u"\\Windows\\folder.cpl", nullptr));
    uint32_t pid = StartHost();
    HWND settings = WaitForSettings();
    ASSERT_TRUE(settings);

    std::vector<std::pair<std::u16string, std::u16string>> listed;
    for (const auto& e : ce::probe::ControlPanelEntries())
        if (e.library != u"cplmain.cpl") listed.emplace_back(e.library, e.name);
    EXPECT_EQ(listed, (std::vector<std::pair<std::u16string, std::u16string>>{
                          {u"badnames.cpl", u"Still Here"},
                          {u"goodcpl.cpl", u"Good One"},
                          {u"goodcpl.cpl", u"Good Two"},
                      }));
    auto entries = ce::probe::ControlPanelEntries();
    // The 24 of cplmain.cpl, one from badnames.cpl and two from goodcpl.cpl.
    EXPECT_EQ(entries.size(), 24u + 3u);
    auto still =
        std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.name == u"Still Here"; });
    ASSERT_NE(still, entries.end());
    // badnames.cpl loses its applets 0, 1 and 2, so the survivor is number 3. Renumbering it to 0
    // would send later messages to the wrong applet.
    EXPECT_EQ(still->index, 3) << "the applets after a skipped one keep their numbers";
    // The description field holds 64 units, so at most 63 characters and a terminator fit.
    EXPECT_EQ(still->info, std::u16string(63, u'i')) << "an unterminated description is cut";

    // In the order the libraries are listed (by name); the folder is no library at all.
    EXPECT_EQ(Skips(), (std::vector<Skip>{
                           {"badnames.cpl", 0, "name not terminated"},
                           {"badnames.cpl", 1, "record size not set"},
                           {"badnames.cpl", 2, "empty name"},
                           {"hugecount.cpl", -1, "absurd applet count"},
                           {"initfails.cpl", -1, "CPL_INIT failed"},
                           {"junk.cpl", -1, "cannot load (error 193)"},
                           {"negcount.cpl", -1, "negative applet count"},
                           {"noentry.cpl", -1, "no CPlApplet"},
                       }));
    // The good library was not disturbed by its neighbours.
    ASSERT_TRUE(ce::probe::OpenControlPanelEntry(u"Good One"));
    EXPECT_TRUE(ce::probe::RunUntil(
        [&] {
            auto lines = Recorded();
            return std::find(lines.begin(), lines.end(), "CPL_DBLCLK 0 101 window") != lines.end();
        },
        1000));
    EXPECT_EQ(CloseAndWait(settings, pid), 0);
}

TEST_F(ControlPanelTest, ClosingSettingsEndsTheHostCleanly) {
    Install("goodcpl.cpl");
    uint32_t pid = StartHost();
    HWND settings = WaitForSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(CloseAndWait(settings, pid), 0);
    EXPECT_FALSE(IsWindow(settings));
    EXPECT_FALSE(ce::probe::IsRunning(pid));
    // The exit is traced just after the process is marked as ended.
    std::optional<bool> normal;
    ce::probe::RunUntil(
        [&] {
            // The events are fetched again on each poll, since the one looked for may only arrive
            // while the device runs.
            for (const auto& e : device().TraceLog().EventsNamed("process"))
                if (e.Text("op") == "exit" && e.Number("pid") == pid)
                    normal = std::get<bool>(e.Find("normal")->value);
            return normal.has_value();
        },
        1000);
    EXPECT_EQ(normal, std::optional<bool>(true));
    auto lines = Recorded();
    // With fewer than two lines, size() - 2 would wrap around to a huge index, so the test stops
    // here first.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "CPL_EXIT 0 0 window");
    EXPECT_EQ(lines.back(), "detach");
    EXPECT_TRUE(ce::probe::ControlPanelEntries().empty());
}

TEST_F(ControlPanelTest, AHostEndedWithAnAppletOpenSkipsTheClosingProtocol) {
    Install("goodcpl.cpl");
    uint32_t pid = StartHost();
    ASSERT_TRUE(WaitForSettings());
    // Bluetooth belongs to cplmain.cpl, so goodcpl.cpl hears nothing of this opening and the
    // inquiry about its applet 1 stays its last line.
    ASSERT_TRUE(ce::probe::OpenControlPanelEntry(u"Bluetooth"));
    ASSERT_TRUE(WaitForWindow(u"Bluetooth"));
    // This ends the processes from outside, with no WM_CLOSE, so the host never reaches the code
    // that sends CPL_STOP and CPL_EXIT.
    device().Processes().EndAllProcesses();
    EXPECT_FALSE(ce::probe::IsRunning(pid));
    auto lines = Recorded();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "CPL_NEWINQUIRE 1 a5a5a5a5 window") << "no CPL_STOP, CPL_EXIT or detach";
}

// What the parser must make of a text. When ok is false the other fields are placeholders and are
// not compared.
struct ParseCase {
    const char16_t* text;
    bool ok;
    const char16_t* library;
    int applet;
    bool hasExtra;
    const char16_t* extra;
};

// Blanks and quotes around the whole text are dropped, a missing number means 0, and "@2" reads as
// 2. The parser accepts -1; refusing it is left to the host. A second comma sets hasExtra even
// with nothing behind it, and later commas belong to the extra text, as in "a,b". 99999999999
// fails because an int ends at 2147483647.
const ParseCase kParse[] = {
    {u"cplmain.cpl,23,1", true, u"cplmain.cpl", 23, true, u"1"},
    {u"cplmain.cpl,23", true, u"cplmain.cpl", 23, false, u""},
    {u"\\windows\\cplmain.cpl,0", true, u"\\windows\\cplmain.cpl", 0, false, u""},
    {u"  \"cplmain.cpl,4\"  ", true, u"cplmain.cpl", 4, false, u""},
    {u"x.cpl", true, u"x.cpl", 0, false, u""},
    {u"x.cpl,@2", true, u"x.cpl", 2, false, u""},
    {u"x.cpl,-1", true, u"x.cpl", -1, false, u""},
    {u"x.cpl,2,", true, u"x.cpl", 2, true, u""},
    {u"x.cpl,2,a,b", true, u"x.cpl", 2, true, u"a,b"},
    {u"x.cpl,", false, u"", 0, false, u""},
    {u"x.cpl,2x", false, u"", 0, false, u""},
    {u"x.cpl,99999999999", false, u"", 0, false, u""},
    {u",1", false, u"", 0, false, u""},
    {u"   ", false, u"", 0, false, u""},
};

TEST(ControlPanelCommandLine, NamesALibraryAnAppletAndExtraText) {
    for (const auto& c : kParse) {
        SCOPED_TRACE(ce::Utf16ToUtf8(c.text));
        ce::ctlpnl::Target t;
        ASSERT_EQ(ce::ctlpnl::ParseTarget(c.text, &t), c.ok);
        // After a failed parse the target is not looked at, so nothing may rely on what it holds
        // then.
        if (!c.ok) continue;
        EXPECT_EQ(t.library, c.library);
        EXPECT_EQ(t.applet, c.applet);
        EXPECT_EQ(t.hasExtra, c.hasExtra);
        EXPECT_EQ(t.extra, c.extra);
    }
}

}  // namespace
