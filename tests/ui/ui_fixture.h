// The tray program on a device whose shell shows the taskbar, driven as its user drives it:
// taps on the screen, the tray icon and the soft keys; observed through its windows, the
// trace, the registry and its log.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/probe/bluetooth_probe.h"
#include "platform/shell/notify_icon_probe.h"
#include "tests/support/device_fixture.h"
#include "tests/support/stylus.h"

namespace ui_test {

inline const std::u16string kTray = u"\\Program Files\\Wanderpad\\TarnbitTray.exe";
inline constexpr UINT kTrayMessage = 3025;
inline constexpr UINT kTrayIcon = 5000;

// Control and command ids of the page.
enum : int {
    kShowTray = 801,
    kAutoStart = 802,
    kStart = 803,
    kStop = 804,
    kButtonList = 817,
    kCursorList = 818,
    kActionList = 819,
    kSpeedList = 820,
    kStatusGroup = 1992,
    kHide = 768,
    kMenu = 769,
    kMenuStart = 773,
    kMenuStop = 774,
    kMenuHelp = 776,
    kMenuAbout = 777,
};

class UiTest : public ce::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // Written before the reboot, so that the shell started by it finds the setting.
        Registry("[HKEY_LOCAL_MACHINE\\Software\\Shell]\n\"Taskbar\"=dword:00000001\n");
        // The desktop window gets a new handle with the reboot. Comparing against the old one
        // keeps the wait below from ending on the shell that is about to go away.
        HWND before = GetDesktopWindow();
        KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr);
        ASSERT_TRUE(ce::probe::RunUntil(
            [&] { return GetDesktopWindow() != before && FindWindowW(ce::probe::kTaskbarClassName, nullptr); }, 5000));
        ce::probe::RunFor(50);
        InstallModule("TarnbitTray.exe", kTray);
        ASSERT_TRUE(PutDeviceFile(u"\\wanderpad.dgb", ""));
    }

    void Registry(const std::string& body) {
        // A failed assertion leaves only this helper; the calling test runs on, though it is
        // marked as failed.
        ASSERT_TRUE(ImportReg("REGEDIT4\n\n" + body));
    }
    // Stores NumVal of a key under Software\Halvern\Wanderpad ("1".."5", "Speed", ...).
    void SetSlot(const std::string& key, DWORD value) {
        // Eight hex digits and the terminator fit easily; 10 becomes "0000000a".
        char hex[16];
        snprintf(hex, sizeof hex, "%08x", value);
        Registry("[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad\\" + key + "]\n\"NumVal\"=dword:" + hex + "\n");
    }
    // NumVal of such a key, none when the key or the value is missing.
    std::optional<DWORD> Slot(const std::u16string& key) {
        HKEY k;
        std::u16string path = u"\\Software\\Halvern\\Wanderpad\\" + key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return std::nullopt;
        DWORD value = 0, size = sizeof value, type = 0;
        LONG r = RegQueryValueExW(k, u"NumVal", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
        RegCloseKey(k);
        // A value of another type counts as missing too, since its bytes would not be a number.
        if (r != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
        return value;
    }
    std::u16string SlotText(const std::u16string& key, const WCHAR* name) {
        HKEY k;
        std::u16string path = u"\\Software\\Halvern\\Wanderpad\\" + key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return u"<none>";
        WCHAR text[300] = {};
        DWORD size = sizeof text, type = 0;
        LONG r = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
        RegCloseKey(k);
        return r == ERROR_SUCCESS ? std::u16string(text) : u"<none>";
    }

    void ReadyMouse() {
        ce::probe::bt::SetRadioMode(1);
        ce::probe::bt::PairMouse();
        ce::probe::bt::InstallHidDriver();
    }

    uint32_t StartTray() {
        uint32_t pid = ce::probe::StartProgram(kTray);
        EXPECT_NE(pid, 0u);
        // Gives the program time to set itself up before the caller looks for its window or icon.
        ce::probe::RunFor(200);
        return pid;
    }
    // What the control-panel entry does: a second start shows the running program's window.
    void ShowPage() {
        // Needs a program already running, from StartTray: only then does this second one hand
        // over and exit with 0 within two seconds.
        uint32_t again = ce::probe::StartProgram(kTray);
        EXPECT_EQ(ce::probe::WaitForExit(again, 2000), 0);
        ce::probe::RunFor(100);
    }

    HWND Main() { return FindWindowW(u"HALVERN.Wanderpad", u"Wanderpad"); }
    HWND Item(int id) { return GetDlgItem(Main(), id); }
    // A control's text; a combo box's is its selected entry.
    std::u16string Text(int id) {
        // The message is sent outright because GetWindowText does not fetch the text of a control
        // in another process. Texts are cut at 127 characters.
        WCHAR text[128] = {};
        SendMessageW(Item(id), WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text));
        return text;
    }
    bool Checked(int id) { return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    bool Enabled(int id) { return IsWindowEnabled(Item(id)) != FALSE; }
    RECT ScreenRect(HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }
    // A control's place in its parent's client area.
    RECT Placement(int id) {
        // As in a width-and-height pair, right and bottom of the result hold the size, not the far
        // edges.
        RECT r = ScreenRect(Item(id));
        POINT origin{0, 0};
        ClientToScreen(Main(), &origin);
        return RECT{r.left - origin.x, r.top - origin.y, r.right - r.left, r.bottom - r.top};
    }

    static int Width() { return GetSystemMetrics(SM_CXSCREEN); }
    static int Height() { return GetSystemMetrics(SM_CYSCREEN); }
    // mouse_event takes absolute positions in units of 65536 to the screen, not in pixels.
    static DWORD Abs(int p, int size) { return ce::testing::AbsoluteCoordinate(p, size); }
    // Device time passes while this thread answers what other threads send it.
    static void Idle(int ms) {
        // Time passes in steps of 10 ms, so other waits are rounded up: 25 becomes 30.
        for (int t = 0; t < ms; t += 10) {
            ce::testing::PumpMessages();
            ce::probe::RunFor(10);
        }
    }
    static void Tap(int x, int y) {
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, Abs(x, Width()),
                    Abs(y, Height()), 0, 0);
        Idle(30);
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, Abs(x, Width()), Abs(y, Height()), 0, 0);
        // With the 30 ms the stylus is down, a tap takes 130 ms of device time.
        Idle(100);
    }
    static void TapCentre(const RECT& r) { Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    void TapItem(int id) { TapCentre(ScreenRect(Item(id))); }

    // Drops a list down with a tap, scrolls it with its arrows until `entry` shows, and taps it.
    void Choose(int id, int entry) {
        HWND combo = Item(id);
        ASSERT_TRUE(combo);
        TapItem(id);
        // The open list lies just below the field, or just above it near the screen's bottom.
        RECT field = ScreenRect(combo);
        // Looks for the list by class name first, then probes 4 pixels below and above the field.
        // The page, its children and windows directly under it are passed over, as they are no
        // dropped list.
        auto openList = [&]() -> HWND {
            if (HWND named = FindWindowW(u"ComboLBox", nullptr); named && IsWindowVisible(named)) return named;
            for (int y : {field.bottom + 4, field.top - 4}) {
                HWND at = WindowFromPoint(POINT{field.left + 4, y});
                if (at && at != Main() && !IsChild(Main(), at) && GetParent(at) != Main()) return at;
            }
            return HWND();
        };
        HWND list;
        ce::probe::RunUntil([&] { return (list = openList()) != HWND(); }, 500);
        ASSERT_TRUE(list) << "list " << id << " did not drop down";
        RECT r = ScreenRect(list);
        int item = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
        // Sizes scale with the row height: rows of 16 pixels give s = 1 and an arrow of 13, rows
        // of 32 give 2 and 26. s is also the border's width.
        int s = item / 16, arrow = 13 * s;
        // Borders do not count: a list 82 pixels high with rows of 16 shows (82 - 2) / 16 = 5
        // entries.
        int rows = (r.bottom - r.top - 2 * s) / item;
        // Each pass scrolls with one tap on an arrow at the right edge. The limit of 40 ends the
        // loop if the list stops moving, and the check after it then reports the entry.
        for (int guard = 0; guard < 40; ++guard) {
            int top = static_cast<int>(SendMessageW(combo, CB_GETTOPINDEX, 0, 0));
            if (entry < top)
                Tap(r.right - s - arrow / 2, r.top + s + arrow / 2);
            else if (entry >= top + rows)
                Tap(r.right - s - arrow / 2, r.bottom - s - arrow / 2);
            else
                break;
        }
        int top = static_cast<int>(SendMessageW(combo, CB_GETTOPINDEX, 0, 0));
        ASSERT_TRUE(entry >= top && entry < top + rows) << "entry " << entry << " never showed";
        // Hits the middle of the entry's row: for entry 7 with 5 on top and rows of 16, that is 1
        // + 32 + 8 = 41 pixels below the list's top.
        Tap(r.left + s + 10 * s, r.top + s + (entry - top) * item + item / 2);
        EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "the list stayed open";
    }

    std::vector<ce::probe::NotifyIconView> TrayIcons() {
        std::vector<ce::probe::NotifyIconView> mine;
        for (const auto& icon : ce::probe::NotifyIcons())
            if (icon.owner == Main()) mine.push_back(icon);
        return mine;
    }

    // A log that cannot be read counts as empty, so Count then gives 0.
    std::string Log() { return ReadDeviceFile(u"\\tarnbit.txt").value_or(""); }
    size_t Count(const std::string& text) {
        std::string log = Log();
        size_t n = 0;
        // The search resumes one character after each hit, so overlapping matches count as well.
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    std::vector<ce::TraceEvent> Events(const std::string& name) { return device().TraceLog().EventsNamed(name); }
};

}  // namespace ui_test
