// The device manager and the HID driver: loading by the driver's key, the "BHI0:" stream
// device, control code 15, instances coming and going, and the trace of each call.
#include "platform/bluetooth/device_manager.h"
#include "platform/kernel/kernel.h"
#include "platform/registry/hive.h"
#include "tests/bluetooth/bluetooth_fixture.h"
#include "tests/support/last_error.h"

namespace bt_test {
namespace {

namespace bt = ce::probe::bt;

// The hive helpers take a path with its root spelled out, as here; the trace and the "Key" value
// under the active key hold the same path without HKEY_LOCAL_MACHINE.
constexpr std::u16string_view kDriverPath =
    u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Bluetooth\\Hid\\Instance";

class DriverTest : public BluetoothTest {
protected:
    // Gives the tests the device's registry directly, so they can spoil an installation or read
    // what the device manager wrote without going through the Win32 registry calls.
    ce::Hive& Hive() { return device().Registry(); }

    // CreateFileW reports failure as INVALID_HANDLE_VALUE and not as null, so callers must compare
    // with that value; a plain truth test, which is right for Activate, would take a failed open
    // for a handle.
    static HANDLE OpenBhi(const WCHAR* name = u"BHI0:") {
        return CreateFileW(name, 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
};

TEST_F(DriverTest, WithoutTheDriverInstalledActivationFailsAndNothingOpens) {
    // Clearing the last error first makes sure that the code checked below was set by this call
    // and not left over from an earlier one.
    SetLastError(0);
    EXPECT_FALSE(Activate());
    EXPECT_LAST_ERROR(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenBhi(), INVALID_HANDLE_VALUE);
    EXPECT_LAST_ERROR(ERROR_FILE_NOT_FOUND);
    // Failed calls are traced too: the activation and the open leave one event apiece, in call
    // order, with ok set to false.
    auto events = Events("driver");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Text("op"), "activate");
    EXPECT_EQ(events[0].Text("key"), "Software\\Microsoft\\Bluetooth\\Hid\\Instance");
    EXPECT_FALSE(std::get<bool>(events[0].Find("ok")->value));
    EXPECT_EQ(events[1].Text("op"), "open");
    EXPECT_FALSE(std::get<bool>(events[1].Find("ok")->value));
}

TEST_F(DriverTest, TheInstalledDriverLoadsAndServesBhi0) {
    bt::InstallHidDriver();
    HANDLE instance = Activate();
    ASSERT_TRUE(instance);
    EXPECT_EQ(bt::DriverInstances(), 1u);
    EXPECT_EQ(bt::DriverClassKey(), kClassKey);  // the parameter the caller passed
    HANDLE h = OpenBhi();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(h));
    auto events = Events("driver");
    // Installing the driver and closing the handle leave no driver events, so the activation and
    // the open account for both.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(std::get<bool>(events[0].Find("ok")->value));
    EXPECT_EQ(events[0].Number("handle"), instance.value);
    EXPECT_EQ(events[0].Text("name"), "BHI0:");
    EXPECT_EQ(events[1].Text("op"), "open");
    EXPECT_TRUE(std::get<bool>(events[1].Find("ok")->value));
    // The device manager records the loaded instance as the device does.
    const std::u16string active = std::u16string(ce::DeviceManager::kActiveRoot) + u"\\01";
    EXPECT_EQ(Hive().GetStringAt(active, u"Key"), u"Software\\Microsoft\\Bluetooth\\Hid\\Instance");
    EXPECT_EQ(Hive().GetStringAt(active, u"Name"), u"BHI0:");
    // The number under "Hnd" is the one Activate returned and the trace recorded, so an active key
    // can be matched to its instance.
    EXPECT_EQ(Hive().GetDwordAt(active, u"Hnd"), instance.value);
}

// One way to spoil a good installation: change edits the hive after the install, and error is the
// last error the activation must then leave. The text in what names the case when a check fails.
struct BrokenInstall {
    const char* what;
    std::function<void(ce::Hive&)> change;
    DWORD error;
};

TEST_F(DriverTest, AnInstallThatIsNotTheDriversFailsWithItsReason) {
    // The lambdas below capture this string by reference, so it has to live as long as the table
    // does.
    const std::u16string key(kDriverPath);
    // The codes tell the causes apart: a missing or mistyped Dll and a mistyped or too large Index
    // give ERROR_BADKEY, a different library gives ERROR_MOD_NOT_FOUND, and a prefix that does not
    // match gives ERROR_PROC_NOT_FOUND. A missing prefix counts as a mismatch, not as a bad key.
    const BrokenInstall cases[] = {
        {"no Dll", [&](ce::Hive& h) { h.DeleteValueAt(key, u"Dll"); }, ERROR_BADKEY},
        {"Dll as a number", [&](ce::Hive& h) { h.SetDwordAt(key, u"Dll", 1); }, ERROR_BADKEY},
        {"another library", [&](ce::Hive& h) { h.SetStringAt(key, u"Dll", u"serial.dll"); },
         ERROR_MOD_NOT_FOUND},
        {"another prefix", [&](ce::Hive& h) { h.SetStringAt(key, u"Prefix", u"COM"); }, ERROR_PROC_NOT_FOUND},
        {"no prefix", [&](ce::Hive& h) { h.DeleteValueAt(key, u"Prefix"); }, ERROR_PROC_NOT_FOUND},
        {"index past 9", [&](ce::Hive& h) { h.SetDwordAt(key, u"Index", 10); }, ERROR_BADKEY},
        {"index as text", [&](ce::Hive& h) { h.SetStringAt(key, u"Index", u"0"); }, ERROR_BADKEY},
    };
    for (const auto& c : cases) {
        // Installing and uninstalling inside the loop gives each case a whole key with a single
        // change, so a value deleted for one case is not missing from the next.
        bt::InstallHidDriver();
        c.change(Hive());
        SetLastError(0);
        EXPECT_FALSE(Activate()) << c.what;
        EXPECT_LAST_ERROR(c.error) << c.what;
        EXPECT_EQ(OpenBhi(), INVALID_HANDLE_VALUE) << c.what;
        bt::UninstallHidDriver();
    }
    // None of the seven failed activations may leave an instance behind.
    EXPECT_EQ(bt::DriverInstances(), 0u);
}

TEST_F(DriverTest, TheLibraryMayBeNamedWithItsFolderAndInAnyCase) {
    bt::InstallHidDriver();
    // Both values are changed together, so the activation passes only if the folder and letter
    // case of Dll and the letter case of Prefix are all ignored.
    Hive().SetStringAt(kDriverPath, u"Dll", u"\\Windows\\BtHidHid.DLL");
    Hive().SetStringAt(kDriverPath, u"Prefix", u"bhi");
    EXPECT_TRUE(Activate());
}

TEST_F(DriverTest, WithoutAnIndexTheInstanceIsNumberedFromOne) {
    bt::InstallHidDriver();
    // An absent Index is no error, unlike one that is text or 10: the instance gets number 1, so
    // BHI0: must fail to open while BHI1: answers.
    Hive().DeleteValueAt(kDriverPath, u"Index");
    ASSERT_TRUE(Activate());
    EXPECT_EQ(OpenBhi(u"BHI0:"), INVALID_HANDLE_VALUE);
    // The lower-case name also checks that opening a stream device ignores case.
    HANDLE h = OpenBhi(u"bhi1:");
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST_F(DriverTest, AFailingDriverLoadFailsOneActivation) {
    bt::InstallHidDriver();
    // The argument is the number of loads to fail: the first activation uses it up, and the last
    // one succeeds without a new install.
    bt::FailDriverLoad(1);
    SetLastError(0);
    EXPECT_FALSE(Activate());
    EXPECT_LAST_ERROR(ERROR_DLL_INIT_FAILED);
    EXPECT_EQ(OpenBhi(), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Activate());
}

struct IoctlCase {
    DWORD code;
    DWORD size;
    BOOL ok;
};

TEST_F(DriverTest, OnlyCode15WithFourBytesNamesTheReportWindow) {
    bt::InstallHidDriver();
    ASSERT_TRUE(Activate());
    HANDLE h = OpenBhi();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The accepted case has to stand last: the loop expects ReportWindow to be 0 after a refusal,
    // which holds only while no window has been set.
    const IoctlCase cases[] = {{16, 4, FALSE}, {14, 4, FALSE}, {15, 0, FALSE}, {15, 8, FALSE}, {15, 4, TRUE}};
    // The handle's value travels in the input pointer itself, so the size of 4 describes that
    // value and not a buffer behind it.
    const auto window = static_cast<DWORD>(window_);
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(DeviceIoControl(h, c.code, (LPVOID)(UINT_PTR)window, c.size, nullptr, 0, nullptr, nullptr),
                  c.ok)
            << c.code << "/" << c.size;
        EXPECT_EQ(GetLastError(), c.ok ? 0u : DWORD(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(bt::ReportWindow(), c.ok ? window : 0u);
    }
    CloseHandle(h);
    auto events = Events("driver");
    // The activation and the open are traced as driver events as well; with them filtered out,
    // ioctls[i] lines up with cases[i].
    std::vector<ce::TraceEvent> ioctls;
    for (auto& e : events)
        if (e.Text("op") == "ioctl") ioctls.push_back(e);
    ASSERT_EQ(ioctls.size(), std::size(cases));
    for (size_t i = 0; i < ioctls.size(); ++i) {
        EXPECT_EQ(ioctls[i].Number("code"), cases[i].code);
        EXPECT_EQ(ioctls[i].Number("size"), cases[i].size);
        EXPECT_EQ(ioctls[i].Number("in"), window);  // the value itself, never read through
    }
}

TEST_F(DriverTest, ASecondActivationGivesANewInstanceThatServesTheDevice) {
    bt::InstallHidDriver();
    HANDLE first = Activate();
    ASSERT_TRUE(first);
    ASSERT_TRUE(SetReportWindow(window_));
    HANDLE second = Activate();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(bt::DriverInstances(), 2u);
    HWND other = MakeWindow();
    ASSERT_TRUE(SetReportWindow(other));  // reaches the newest instance
    EXPECT_EQ(bt::ReportWindow(), static_cast<DWORD>(other));

    // Unloading the newest instance first shows that the two keep separate windows: ReportWindow
    // goes from other back to window_, and then to 0 when the first instance goes too.
    EXPECT_TRUE(DeactivateDevice(second));
    EXPECT_EQ(bt::ReportWindow(), static_cast<DWORD>(window_));  // the first still has its window
    // Kept open across the deactivation below, to show what a handle does once its instance is
    // gone.
    HANDLE h = OpenBhi();
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(DeactivateDevice(first));
    EXPECT_EQ(bt::ReportWindow(), 0u);
    EXPECT_EQ(OpenBhi(), INVALID_HANDLE_VALUE);
    // A device opened before its instance went away answers no more.
    EXPECT_FALSE(DeviceIoControl(h, 15, (LPVOID)(UINT_PTR) static_cast<DWORD>(window_), 4, nullptr, 0,
                                 nullptr, nullptr));
    CloseHandle(h);
    SetLastError(0);
    EXPECT_FALSE(DeactivateDevice(first));
    EXPECT_LAST_ERROR(ERROR_INVALID_HANDLE);
    auto active = Hive().OpenPath(ce::DeviceManager::kActiveRoot);
    // Either outcome will do: the root key may be missing or may remain, as long as no instance
    // key is left under it.
    EXPECT_TRUE(!active || Hive().SubkeyNames(*active).empty());
}

TEST_F(DriverTest, InstancesOutliveTheProgramThatLoadedThem) {
    bt::InstallHidDriver();
    uint32_t loaded = 0;
    // The lambda is the program's whole body and writes to loaded by reference, so the test must
    // wait for the exit before it reads the value.
    device().Processes().RegisterBuiltin(u"\\Windows\\loader.exe", [&](const std::u16string&) {
        loaded = Activate().value;
        return 0;
    });
    const uint32_t pid = ce::probe::StartProgram(u"\\Windows\\loader.exe");
    ASSERT_NE(pid, 0u);
    ASSERT_EQ(ce::probe::WaitForExit(pid, 1000), 0);
    ASSERT_NE(loaded, 0u);
    EXPECT_EQ(bt::DriverInstances(), 1u);
    // The handle must still resolve after its program has ended, so an instance may not be
    // released along with that process.
    EXPECT_TRUE(device().Handles().Get<ce::DriverInstance>(loaded));
    HANDLE h = OpenBhi();
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST_F(DriverTest, ExtraRegistryEntriesGoIntoTheActiveKey) {
    bt::InstallHidDriver();
    DWORD number = 42;
    REGINI entries[] = {{u"ClientInfo", (LPBYTE)&number, sizeof number, REG_DWORD}};
    HANDLE h = ActivateDeviceEx(kDriverKey, entries, 1, nullptr);
    ASSERT_TRUE(h);
    EXPECT_EQ(Hive().GetDwordAt(std::u16string(ce::DeviceManager::kActiveRoot) + u"\\01", u"ClientInfo"),
              42u);
    // The last argument above was null, so the driver sees an empty class key where Activate would
    // have passed kClassKey.
    EXPECT_EQ(bt::DriverClassKey(), u"");
    SetLastError(0);
    // A null array with a count of 1 is refused, and so is a null key below; the final count of 1
    // shows that neither call loaded an instance.
    EXPECT_FALSE(ActivateDeviceEx(kDriverKey, nullptr, 1, nullptr));
    EXPECT_LAST_ERROR(ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(ActivateDeviceEx(nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(bt::DriverInstances(), 1u);
}

TEST_F(DriverTest, ARebootUnloadsEveryInstance) {
    bt::InstallHidDriver();
    ASSERT_TRUE(Activate());
    ASSERT_TRUE(SetReportWindow(window_));
    device().Processes().Reboot();
    // The unload is waited for, not taken as done when Reboot returns.
    ASSERT_TRUE(ce::probe::RunUntil([] { return bt::DriverInstances() == 0; }, 5000));
    EXPECT_EQ(OpenBhi(), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Activate());  // the installation is still there
}

}  // namespace
}  // namespace bt_test
