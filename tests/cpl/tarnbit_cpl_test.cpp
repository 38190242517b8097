// The control-panel entry, loaded as the control-panel host loads it, and end to end in the
// device's Settings.
#include <windows.h>
#include <cpl.h>

#include <cstddef>

#include "platform/programs/ctlpnl_probe.h"
#include "tests/support/device_fixture.h"

namespace {

using ce::testing::DeviceTest;

// Drives the control-panel module in two ways: by calling its CPlApplet directly with the host's
// messages, and by opening its entry in the device's own control panel. In the direct tests the
// registry is set up first, the open message is sent, and the device's trace then tells which
// programs were launched and when. The end-to-end test installs the tray program as well and looks
// at the running process and its window. The layout of NEWCPLINFO is pinned at compile time
// because one test looks at its raw bytes by offset.
static_assert(sizeof(NEWCPLINFO) == 468);
// Four fields of 4 bytes and the icon make 20; names of 32, 64 and 128 wide characters then start
// at 20, 84 and 212 and end at 468.
static_assert(offsetof(NEWCPLINFO, hIcon) == 16 && offsetof(NEWCPLINFO, szName) == 20 &&
              offsetof(NEWCPLINFO, szInfo) == 84 && offsetof(NEWCPLINFO, szHelpFile) == 212);

class TarnbitCplTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        InstallModule("TarnbitCPL.cpl", u"\\Windows\\TarnbitCPL.cpl");
        library_ = LoadLibraryW(TEXT("TarnbitCPL.cpl"));
        ASSERT_TRUE(library_);
        applet_ = reinterpret_cast<APPLET_PROC>(GetProcAddress(library_, TEXT("CPlApplet")));
        ASSERT_NE(applet_, nullptr);
    }
    void TearDown() override {
        // applet_ points into this module, so it must not be called after this; the device goes
        // last, as the module was loaded on it.
        FreeLibrary(library_);
        DeviceTest::TearDown();
    }
    // The value is pasted in as the right-hand side of a .reg line, so the caller brings the
    // quotes and the escapes, or a dword: or hex form. Four backslashes in the C++ text are two in
    // the .reg text and one in the registry.
    void InstallPath(const std::string& value) {
        ASSERT_TRUE(ImportReg("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad]\n"
                              "\"InstallPath\"=" +
                                  value + "\n",
                              "install.reg"));
    }
    std::vector<ce::TraceEvent> Launches() { return device().TraceLog().EventsNamed("launch"); }
    HMODULE library_ = NULL;
    APPLET_PROC applet_ = nullptr;
};

TEST_F(TarnbitCplTest, InitAndCountAnswerOneHoweverOften) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(applet_(NULL, CPL_INIT, 0, 0), 1);
        EXPECT_EQ(applet_(NULL, CPL_GETCOUNT, 0, 0), 1);
    }
}

TEST_F(TarnbitCplTest, NewInquireFillsItsFieldsAndLeavesTheRestAlone) {
    NEWCPLINFO info;
    // A fill that is neither zero nor text, so a zero found later was written by the applet and a
    // byte it skipped can be told.
    memset(&info, 0xA5, sizeof(info));
    EXPECT_EQ(applet_(NULL, CPL_NEWINQUIRE, 0, (LPARAM)&info), 0);
    EXPECT_EQ(info.dwSize, 468u);
    EXPECT_EQ(info.dwFlags, 0u);
    EXPECT_EQ(info.dwHelpContext, 0u);
    // The host hands this value back when the entry is opened, which is why the tests below send
    // 101 with CPL_DBLCLK.
    EXPECT_EQ(info.lData, 101);
    EXPECT_TRUE(info.hIcon);
    EXPECT_EQ(std::u16string(info.szName), u"Bluetooth Mouse");
    EXPECT_EQ(std::u16string(info.szInfo), u"Wanderpad settings");
    EXPECT_EQ(info.szHelpFile[0], 0);
    // Past the terminators the record is as the host passed it.
    const BYTE* raw = reinterpret_cast<const BYTE*>(&info);
    // "Bluetooth Mouse" is 15 characters and a zero, so byte 20 + 32 is the first one past it; the
    // info text is 18 and a zero, hence 19.
    EXPECT_EQ(raw[20 + 2 * 16], 0xA5) << "szName after its terminator";
    EXPECT_EQ(raw[84 + 2 * 19], 0xA5) << "szInfo after its terminator";
    EXPECT_EQ(raw[212 + 2], 0xA5) << "szHelpFile after its first character";
    EXPECT_EQ(raw[467], 0xA5);
}

TEST_F(TarnbitCplTest, OtherMessagesDoNothing) {
    for (UINT message : {(UINT)CPL_INQUIRE, (UINT)CPL_SELECT, (UINT)CPL_STOP, (UINT)CPL_EXIT, 100u}) {
        EXPECT_EQ(applet_(NULL, message, 0, 0), 0) << message;
    }
    EXPECT_TRUE(Launches().empty());
}

TEST_F(TarnbitCplTest, OpeningLaunchesTheTrayProgramTwiceHalfASecondApart) {
    InstallPath("\"\\\\Program Files\\\\Wanderpad\"");
    uint64_t t0 = ce::probe::Now();
    EXPECT_EQ(applet_(NULL, CPL_DBLCLK, 0, 101), 0);
    auto launches = Launches();
    ASSERT_EQ(launches.size(), 2u);
    for (auto& l : launches) {
        EXPECT_EQ(l.Text("file"), "\\Program Files\\Wanderpad\\TarnbitTray.exe");
        EXPECT_EQ(l.Text("params"), "");
    }
    // The times are compared exactly, so no device time may pass between reading t0 and the first
    // launch. Both launches are in the trace as soon as the call returns.
    EXPECT_EQ(launches[0].t, t0);
    EXPECT_EQ(launches[1].t, t0 + 500);
}

TEST_F(TarnbitCplTest, ABadInstallPathLaunchesNothing) {
    // "\TarnbitTray.exe" adds 16 characters and the terminator one more: 243 + 17 is 260, which is
    // MAX_PATH, and 244 goes one over.
    const std::string longest(243, 'p'), tooLong(244, 'p');
    const struct {
        const char* name;
        std::string value;
        size_t launches;
    } cases[] = {
        {"missing", "", 0},
        {"a number", "dword:00000001", 0},
        {"expandable text", "hex(2):5c,00,50,00,00,00", 0},
        {"243 characters fit", "\"" + longest + "\"", 2},
        {"244 characters leave no room", "\"" + tooLong + "\"", 0},
    };
    for (const auto& c : cases) {
        // Clears what the case before left behind; the "missing" case imports nothing and depends
        // on it.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, TEXT("Software\\Halvern\\Wanderpad"));
        if (!c.value.empty()) InstallPath(c.value);
        // The trace keeps the launches of earlier cases, so only the difference belongs to this
        // one.
        size_t before = Launches().size();
        applet_(NULL, CPL_DBLCLK, 0, 101);
        EXPECT_EQ(Launches().size() - before, c.launches) << c.name;
    }
    // Opening creates the key when it is missing.
    HKEY key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Halvern\\Wanderpad"), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

class SettingsScreenTest : public DeviceTest {};

TEST_F(SettingsScreenTest, TheEntryStartsTheTrayProgramOnceAndBringsItForward) {
    InstallModule("TarnbitCPL.cpl", u"\\Windows\\TarnbitCPL.cpl");
    InstallModule("TarnbitTray.exe", u"\\Program Files\\Wanderpad\\TarnbitTray.exe");
    ASSERT_TRUE(ImportReg("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad]\n"
                          "\"InstallPath\"=\"\\\\Program Files\\\\Wanderpad\"\n",
                          "install.reg"));
    ASSERT_NE(ce::probe::StartProgram(u"\\Windows\\ctlpnl.exe"), 0u);
    std::vector<ce::probe::ControlPanelEntry> entries;
    // The panel fills its list while the device runs, so the entries are asked for again until
    // there are some or the time is up.
    ASSERT_TRUE(ce::probe::RunUntil(
        [&] {
            entries = ce::probe::ControlPanelEntries();
            return !entries.empty();
        },
        2000));
    const ce::probe::ControlPanelEntry* ours = nullptr;
    // ours points into entries, so the vector must not be filled again while it is in use.
    for (auto& e : entries)
        if (e.name == u"Bluetooth Mouse") ours = &e;
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->info, u"Wanderpad settings");
    EXPECT_TRUE(ours->iconValid);

    ASSERT_TRUE(ce::probe::OpenControlPanelEntry(u"Bluetooth Mouse"));
    // Opening launches the program twice, 500 apart, so this wait covers both, and only one
    // process may be left after it.
    ce::probe::RunFor(1500);
    EXPECT_EQ(CountProcesses(u"TarnbitTray.exe"), 1);
    HWND tray = FindWindowW(TEXT("HALVERN.Wanderpad"), TEXT("Wanderpad"));
    ASSERT_TRUE(tray);
    EXPECT_TRUE(IsWindowVisible(tray));
    EXPECT_EQ(GetForegroundWindow(), tray);
}

}  // namespace
