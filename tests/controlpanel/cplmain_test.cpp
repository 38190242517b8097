// cplmain.cpl, the system applet library: a library of the system image that any process
// loads, its catalogue, and the Bluetooth applet's pages opened through the host.
#include <bthutil.h>
#include <cstring>

#include "tests/controlpanel/controlpanel_fixture.h"
#include "tests/support/last_error.h"
#include "tests/support/stylus.h"

namespace {

using controlpanel_test::ControlPanelTest;

// Checks the applet library from both sides. The first test loads it into the calling process and
// sends the CPL messages to CPlApplet itself; later ones start the host and look at the windows
// and trace events that result. A host command line such as "cplmain.cpl,23,1" gives library,
// applet number and page, where 23 is the last of the 24 applets. Radio mode and registry keys are
// set before StartHost, then the page is awaited by its title, read through its child windows and
// closed, and the host must exit with 0.
TEST_F(ControlPanelTest, CplmainLoadsLikeAnyAppletLibrary) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(u"\\Windows\\*.cpl", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(found.cFileName), u"cplmain.cpl");
    // Compared for equality, so an additional attribute bit would fail as well as a missing one.
    EXPECT_EQ(found.dwFileAttributes, FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_ROMMODULE);
    // The search ends after one match because this test installs no fixture library.
    EXPECT_FALSE(FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_FALSE(DeleteFileW(u"\\Windows\\cplmain.cpl")) << "part of the ROM";

    HMODULE module = LoadLibraryW(u"CPLMAIN.CPL");
    ASSERT_TRUE(module);
    // Another case and a full path still give the same handle. The library now holds two
    // references, which is why FreeLibrary below succeeds twice and fails the third time.
    EXPECT_EQ(LoadLibraryW(u"\\windows\\cplmain.cpl"), module) << "a loaded library gains a reference";
    WCHAR path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(module, path, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(path), u"\\Windows\\cplmain.cpl");
    EXPECT_EQ(GetModuleHandleW(u"cplmain.cpl"), module);
    auto applet = reinterpret_cast<APPLET_PROC>(GetProcAddress(module, u"CPlApplet"));
    ASSERT_TRUE(applet);
    EXPECT_FALSE(GetProcAddress(module, u"WinMain"));
    EXPECT_LAST_ERROR(ERROR_PROC_NOT_FOUND);

    EXPECT_EQ(applet(nullptr, CPL_INIT, 0, 0), 1);
    EXPECT_EQ(applet(nullptr, CPL_GETCOUNT, 0, 0), 24);
    NEWCPLINFO info;
    // The pattern makes untouched fields visible: dwSize reads 0xA5A5A5A5 until the applet writes
    // it.
    std::memset(static_cast<void*>(&info), 0xA5, sizeof info);
    EXPECT_EQ(applet(nullptr, CPL_NEWINQUIRE, 23, reinterpret_cast<LPARAM>(&info)), 0);
    // On a 32-bit device the five leading fields take 4 bytes each, 20 in all, and the 32, 64 and
    // 128 UTF-16 units of name, info and help file take 64 + 128 + 256 = 448, which makes 468.
    EXPECT_EQ(info.dwSize, 468u);
    EXPECT_EQ(std::u16string(info.szName), u"Bluetooth");
    EXPECT_EQ(info.szHelpFile[0], 0);
    EXPECT_TRUE(info.hIcon);
    EXPECT_TRUE(DestroyIcon(info.hIcon)) << "an icon of the calling process";
    WCHAR id[32];
    EXPECT_EQ(applet(nullptr, CPL_IDNAME, 23, reinterpret_cast<LPARAM>(id)), 0);
    EXPECT_EQ(std::u16string(id), u"Bluetooth");
    // No such applet: the record is left alone and nothing opens.
    std::memset(static_cast<void*>(&info), 0xA5, sizeof info);
    // The numbers run from 0 to 23, so 24 is the first one past the end.
    EXPECT_NE(applet(nullptr, CPL_NEWINQUIRE, 24, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.dwSize, 0xA5A5A5A5u);
    EXPECT_NE(applet(nullptr, CPL_DBLCLK, -1, 0), 0);
    // The Bluetooth applet has pages 0 and 1, so "2" is just out of range and "x" is no number.
    // Returning FALSE means the start text was not handled, and the host then falls back to
    // CPL_DBLCLK.
    EXPECT_FALSE(applet(nullptr, CPL_STARTWPARMS, 23, reinterpret_cast<LPARAM>(u"2")));
    EXPECT_FALSE(applet(nullptr, CPL_STARTWPARMS, 23, reinterpret_cast<LPARAM>(u"x")));
    EXPECT_EQ(applet(nullptr, CPL_EXIT, 0, 0), 0);

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(module)) << "released";
    EXPECT_FALSE(GetModuleHandleW(u"cplmain.cpl"));
}

TEST_F(ControlPanelTest, CplmainLoadsOnlyWhileItsRomEntryExists) {
    // Removing the entry from the store directly works where DeleteFileW is refused for a ROM
    // file.
    ASSERT_TRUE(device().Store().Remove(u"\\Windows\\cplmain.cpl"));
    EXPECT_FALSE(LoadLibraryW(u"cplmain.cpl"));
    EXPECT_LAST_ERROR(ERROR_MOD_NOT_FOUND);
}

TEST_F(ControlPanelTest, CplmainsEntriesAreThoseOfTheSettingsScreen) {
    uint32_t pid = StartHost();
    HWND settings = WaitForSettings();
    ASSERT_TRUE(settings);
    auto entries = ce::probe::ControlPanelEntries();
    ASSERT_EQ(entries.size(), 24u);
    std::vector<std::u16string> names;
    for (const auto& e : entries) names.push_back(e.name);
    // The position in this list is the applet's number, so the order matters as much as the names:
    // moving Bluetooth from place 23 would break each command line that says "cplmain.cpl,23".
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Owner Information",
                                                  u"Sounds & Notifications",
                                                  u"Today",
                                                  u"Buttons",
                                                  u"Input",
                                                  u"Menus",
                                                  u"Password",
                                                  u"Backlight",
                                                  u"Clock & Alarms",
                                                  u"Memory",
                                                  u"Power",
                                                  u"Regional Settings",
                                                  u"Remove Programs",
                                                  u"Screen",
                                                  u"About",
                                                  u"Certificates",
                                                  u"Error Reporting",
                                                  u"Wireless Modem",
                                                  u"Beam",
                                                  u"Connections",
                                                  u"Network Cards",
                                                  u"Microphone",
                                                  u"Storage Card",
                                                  u"Bluetooth"}));
    // Opening one from the list shows its page above Settings; closing it returns there.
    ASSERT_TRUE(ce::probe::OpenControlPanelEntry(u"Memory"));
    HWND page = WaitForWindow(u"Memory");
    ASSERT_TRUE(page);
    EXPECT_EQ(GetForegroundWindow(), page);
    PostMessageW(page, WM_CLOSE, 0, 0);
    // PostMessageW only queues the close, so the test lets the device run until the window is
    // gone. A page opened from the list leaves the host running, unlike one opened by a command
    // line.
    ASSERT_TRUE(ce::probe::RunUntil([&] { return !IsWindow(page); }, 1000));
    EXPECT_TRUE(ce::probe::IsRunning(pid));
    EXPECT_EQ(ce::probe::ControlPanelEntries().size(), 24u) << "the list is still served";
    EXPECT_EQ(CloseAndWait(settings, pid), 0);
}

TEST_F(ControlPanelTest, ClosingSettingsUnderAnOpenPageEndsBoth) {
    uint32_t pid = StartHost();
    HWND settings = WaitForSettings();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(ce::probe::OpenControlPanelEntry(u"Bluetooth"));
    HWND page = WaitForWindow(u"Bluetooth");
    ASSERT_TRUE(page);
    // The close goes to Settings, not to the page on top of it. The host must still leave its loop
    // with 0 and take the page along.
    EXPECT_EQ(CloseAndWait(settings, pid), 0);
    EXPECT_FALSE(IsWindow(page));
}

// The button names the action, not the state, so its text is the opposite of the status: "Turn on"
// goes with Off. Both modes that have the radio on share "Turn off".
struct RadioCase {
    DWORD mode;
    const char16_t* status;
    const char16_t* button;
};

const RadioCase kRadio[] = {
    {BTH_POWER_OFF, u"Bluetooth: Off", u"Turn on"},
    {BTH_CONNECTABLE, u"Bluetooth: On", u"Turn off"},
    {BTH_DISCOVERABLE, u"Bluetooth: On (discoverable)", u"Turn off"},
};

TEST_F(ControlPanelTest, TheBluetoothPageShowsTheRadioMode) {
    for (const auto& c : kRadio) {
        SCOPED_TRACE(c.mode);
        // Each round starts a new host on the same device. Without clearing, the second round
        // would find two "page" events where one is expected.
        device().TraceLog().Clear();
        ASSERT_EQ(BthSetMode(c.mode), 0);
        uint32_t pid = StartHost(u"cplmain.cpl,23");
        HWND page = WaitForWindow(u"Bluetooth");
        ASSERT_TRUE(page);
        DWORD owner = 0;
        GetWindowThreadProcessId(page, &owner);
        EXPECT_EQ(owner, pid) << "a window of the host";
        EXPECT_TRUE(ChildWithText(page, c.status));
        EXPECT_TRUE(ChildWithText(page, c.button));
        auto pages = Ops("page");
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].Text("library"), "cplmain.cpl");
        EXPECT_EQ(pages[0].Number("applet"), 23);
        EXPECT_EQ(pages[0].Number("page"), 0);
        EXPECT_EQ(pages[0].Text("name"), "Bluetooth");
        EXPECT_EQ(CloseAndWait(page, pid), 0) << "the host ends with its page";
    }
}

TEST_F(ControlPanelTest, TheDeviceListShowsThePairedDevicesByName) {
    struct Paired {
        const char16_t* key;
        const char16_t* name;  // null: the key has no name value
    };
    // The last part of each key is the device's address, which the list falls back to when there
    // is no name value, as for the third entry.
    const Paired paired[] = {
        {u"software\\microsoft\\bluetooth\\device\\HID\\0012a5b6c7d8", u"Travel Mouse"},
        {u"software\\microsoft\\bluetooth\\device\\Serial\\00aabbccddee", u"GPS Receiver"},
        {u"software\\microsoft\\bluetooth\\device\\HID\\001122334455", nullptr},
    };
    for (const auto& p : paired) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, p.key, 0, nullptr, 0, 0, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        if (p.name) {
            // The size is in bytes and includes the terminator: "Travel Mouse" has 12 characters,
            // so (12 + 1) * 2 = 26.
            ASSERT_EQ(
                RegSetValueExW(key, u"name", 0, REG_SZ, reinterpret_cast<const BYTE*>(p.name),
                               static_cast<DWORD>((std::char_traits<char16_t>::length(p.name) + 1) * 2)),
                ERROR_SUCCESS);
        }
        RegCloseKey(key);
    }
    uint32_t pid = StartHost(u"cplmain.cpl,23,1");
    HWND page = WaitForWindow(u"Bluetooth: Devices");
    ASSERT_TRUE(page);
    auto texts = ChildTexts(page);
    // Sorting keeps the test independent of the order in which the page lists the keys. Digits
    // sort before letters, so the bare address comes first.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"001122334455", u"GPS Receiver", u"Travel Mouse"}));
    auto pages = Ops("page");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Number("page"), 1);
    EXPECT_EQ(pages[0].Text("name"), "Bluetooth: Devices");
    auto opens = Ops("open");
    ASSERT_EQ(opens.size(), 1u);
    // The host passes on the text after the second comma as it stands, here "1".
    EXPECT_EQ(opens[0].Text("params"), "1");
    EXPECT_EQ(CloseAndWait(page, pid), 0);
}

TEST_F(ControlPanelTest, TheDeviceListSaysSoWhenNothingIsPaired) {
    uint32_t pid = StartHost(u"cplmain.cpl,23,1");
    HWND page = WaitForWindow(u"Bluetooth: Devices");
    ASSERT_TRUE(page);
    // The message is the page's only child, so an empty list with no text would fail too.
    EXPECT_EQ(ChildTexts(page), (std::vector<std::u16string>{u"No paired devices"}));
    EXPECT_EQ(CloseAndWait(page, pid), 0);
}

TEST_F(ControlPanelTest, APageTheAppletDoesNotHaveOpensItsFirstPage) {
    uint32_t pid = StartHost(u"\\windows\\cplmain.cpl,23,9");
    HWND page = WaitForWindow(u"Bluetooth");
    ASSERT_TRUE(page);
    // The applet refuses page 9, so the host opens it without a page and page 0 appears. With
    // at(), a missing event throws instead of reading past the end.
    EXPECT_EQ(Ops("page").at(0).Number("page"), 0);
    EXPECT_EQ(CloseAndWait(page, pid), 0);
}

TEST_F(ControlPanelTest, TheBluetoothPageButtonSwitchesTheRadio) {
    ASSERT_EQ(BthSetMode(BTH_POWER_OFF), 0);
    uint32_t pid = StartHost(u"cplmain.cpl,23");
    HWND page = WaitForWindow(u"Bluetooth");
    ASSERT_TRUE(page);
    // The rectangle is in screen coordinates, which is what the stylus works in, and it is read
    // anew for each tap.
    auto tap = [](HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        ce::testing::TapCentreOf(r);
    };
    // 99 is no radio mode, so a failing query reads as "not there yet" and the waits below go on.
    auto mode = [] {
        DWORD m = 99;
        return BthGetMode(&m) == 0 ? m : 99u;
    };
    // The handle is looked up once and used for both taps, so the page has to change the text of
    // this same window; replacing the button with a new one would fail the test.
    HWND button = ChildWithText(page, u"Turn on");
    ASSERT_TRUE(button);
    tap(button);
    ASSERT_TRUE(ce::probe::RunUntil([&] { return mode() == BTH_CONNECTABLE; }, 2000));
    // The label is awaited separately because the mode can change before the page has redrawn its
    // text.
    EXPECT_TRUE(ce::probe::RunUntil([&] { return Text(button) == u"Turn off"; }, 1000));
    EXPECT_TRUE(ChildWithText(page, u"Bluetooth: On"));
    tap(button);
    ASSERT_TRUE(ce::probe::RunUntil([&] { return mode() == BTH_POWER_OFF; }, 2000));
    EXPECT_TRUE(ce::probe::RunUntil([&] { return Text(button) == u"Turn on"; }, 1000));
    EXPECT_TRUE(ChildWithText(page, u"Bluetooth: Off"));
    std::vector<int64_t> modes;
    for (const auto& e : device().TraceLog().EventsNamed("bluetooth"))
        if (e.Text("op") == "set_mode") modes.push_back(e.Number("mode"));
    // The first entry is the test's own BthSetMode and the other two are the taps. A tap that
    // switched twice would show as an extra entry even if the final mode were right.
    EXPECT_EQ(modes, (std::vector<int64_t>{BTH_POWER_OFF, BTH_CONNECTABLE, BTH_POWER_OFF}));
    EXPECT_EQ(CloseAndWait(page, pid), 0);
}

}  // namespace
