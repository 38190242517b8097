// The Bluetooth applet of cplmain.cpl: page 0 shows whether the radio is on and switches
// it; page 1 lists the devices the stack has paired, by the names it stored for them.
#include <bthutil.h>
#include <string>
#include <vector>

#include "platform/programs/cplmain.h"
#include "platform/programs/cplmain_page.h"

namespace ce::cplmain {

namespace {

constexpr const WCHAR* kDeviceRoot = u"software\\microsoft\\bluetooth\\device";
constexpr int kStatusLabel = 100;
constexpr int kSwitchButton = 101;
constexpr int kErrorLabel = 102;
// Device labels are numbered upward from here by list position, so the third device has id 202.
constexpr int kFirstDevice = 200;
constexpr DWORD kNameMax = 249;  // the air interface's 248 characters and the terminator

// Digits come out lowest first and are inserted at the front: 120 grows as "0", "20", "120". The
// loop tests at its end so that zero still yields "0".
std::u16string DecimalOf(long value) {
    std::u16string out;
    bool negative = value < 0;
    // The magnitude is formed in unsigned arithmetic because the most negative long has no
    // positive counterpart and negating it directly would overflow.
    unsigned long v = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do out.insert(out.begin(), static_cast<char16_t>(u'0' + v % 10));
    while (v /= 10);
    return negative ? u"-" + out : out;
}

class RadioPage : public PageContent {
public:
    void Build(HWND page) override {
        // The controls start without text. They must be created before Refresh, which writes the
        // status and the button caption through the stored handles.
        status_ = AddLabel(page, kStatusLabel, 0, u"");
        button_ = AddButton(page, kSwitchButton, 1, u"");
        error_ = AddLabel(page, kErrorLabel, 2, u"");
        Refresh();
    }

    void Command(HWND, int id) override {
        if (id != kSwitchButton) return;
        // The choice follows on_, the state last read by Refresh, so the button does what its
        // caption says even if the radio was switched elsewhere since.
        int result = BthSetMode(on_ ? BTH_POWER_OFF : BTH_CONNECTABLE);
        // The radio is read again whatever the result, so the page shows the actual state and not
        // the requested one. The error text below uses the new on_: when switching off fails and
        // the radio stays on, it says "off".
        Refresh();
        SetWindowTextW(
            error_, result == 0 ? u""
                                : (u"Bluetooth could not be turned " + std::u16string(on_ ? u"off" : u"on") +
                                   u" (error " + DecimalOf(result) + u")")
                                      .c_str());
    }

private:
    void Refresh() {
        DWORD mode = BTH_POWER_OFF;
        int result = BthGetMode(&mode);
        // A failed read counts as off, whatever mode holds.
        on_ = result == 0 && mode != BTH_POWER_OFF;
        // The order of the tests matters: mode means nothing after a failed read, and on_ is also
        // true for a discoverable radio, so that case must come before the plain "On".
        const WCHAR* state = result != 0                ? u"Bluetooth: unavailable"
                             : mode == BTH_DISCOVERABLE ? u"Bluetooth: On (discoverable)"
                             : on_                      ? u"Bluetooth: On"
                                                        : u"Bluetooth: Off";
        SetWindowTextW(status_, state);
        SetWindowTextW(button_, on_ ? u"Turn off" : u"Turn on");
        // A disabled button ignores the stylus, so Command is not reached by a tap while the radio
        // cannot be read.
        EnableWindow(button_, result == 0);
    }

    HWND status_{}, button_{}, error_{};
    bool on_ = false;
};

struct PairedDevice {
    std::u16string name;  // the stored name, or the address when there is none
};

std::vector<std::u16string> SubKeys(HKEY key) {
    std::vector<std::u16string> out;
    WCHAR name[256];
    for (DWORD i = 0;; ++i) {
        // The call uses length both ways: in, the buffer size with terminator; out, the characters
        // of the name without it. It must therefore be reset for each key, or a short name would
        // shrink the room for the next one.
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        out.emplace_back(name, length);
    }
    return out;
}

// Gives an empty string when the value is missing, is not a string or does not fit the buffer; the
// caller then shows the address instead.
std::u16string NameValue(HKEY key) {
    WCHAR buffer[kNameMax] = {};
    DWORD type = 0, size = sizeof(buffer) - sizeof(WCHAR);  // room kept for a terminator
    if (RegQueryValueExW(key, u"name", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    // The stored size may include a terminator: "Pen" can arrive as 8 bytes, thus 4 characters.
    // Going through c_str() drops it and leaves 3.
    return std::u16string(buffer, size / sizeof(WCHAR)).c_str();  // up to the first terminator
}

// Every <profile>\<address> key under the stack's device tree, profile by profile.
std::vector<PairedDevice> ReadPairedDevices() {
    std::vector<PairedDevice> devices;
    HKEY root;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDeviceRoot, 0, KEY_READ, &root) != ERROR_SUCCESS) return devices;
    // A device stored under two profiles appears twice, as the list is not merged by address. A
    // key that cannot be opened is passed over without ending the walk.
    for (const auto& profile : SubKeys(root)) {
        HKEY profileKey;
        if (RegOpenKeyExW(root, profile.c_str(), 0, KEY_READ, &profileKey) != ERROR_SUCCESS) continue;
        for (const auto& address : SubKeys(profileKey)) {
            HKEY deviceKey;
            if (RegOpenKeyExW(profileKey, address.c_str(), 0, KEY_READ, &deviceKey) != ERROR_SUCCESS)
                continue;
            std::u16string name = NameValue(deviceKey);
            RegCloseKey(deviceKey);
            devices.push_back({name.empty() ? address : name});
        }
        RegCloseKey(profileKey);
    }
    RegCloseKey(root);
    return devices;
}

// The registry is read once, in Build, so a change in pairing shows only when the page is opened
// again.
class DevicesPage : public PageContent {
public:
    void Build(HWND page) override {
        auto devices = ReadPairedDevices();
        if (devices.empty()) AddLabel(page, kStatusLabel, 0, u"No paired devices");
        for (size_t i = 0; i < devices.size(); ++i)
            AddLabel(page, kFirstDevice + static_cast<int>(i), static_cast<int>(i), devices[i].name);
    }
};

}  // namespace

// Any number other than the device page leads to the radio page, which is then traced as page 0.
DWORD RunBluetoothPage(int page) {
    if (page == kBluetoothDevicesPage) {
        DevicesPage content;
        return RunPage(kBluetoothApplet, page, u"Bluetooth: Devices", content);
    }
    RadioPage content;
    return RunPage(kBluetoothApplet, 0, u"Bluetooth", content);
}

}  // namespace ce::cplmain
