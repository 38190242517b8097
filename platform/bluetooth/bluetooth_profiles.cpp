#include "platform/bluetooth/bluetooth_profiles.h"

#include <algorithm>
#include <array>

#include "platform/crt/fold_case.h"

namespace ce {

namespace {

constexpr uint16_t kRfcomm = 0x0003;
constexpr uint16_t kHidp = 0x0011;
constexpr uint16_t kBnep = 0x000F;

// In the order the stack walks them; the service classes are the assigned numbers.
constexpr std::array kProfiles{
    BluetoothProfile{u"modem", 0x1103, 0, kRfcomm, 1},       // dial-up networking
    BluetoothProfile{u"printer", 0x1126, 0, kRfcomm, 2},     // hardcopy cable replacement (print)
    BluetoothProfile{u"lan_access", 0x1102, 0, kRfcomm, 3},  // LAN access using PPP
    BluetoothProfile{u"file_trans", 0x1106, 0, kRfcomm, 4},  // OBEX file transfer
    BluetoothProfile{u"OBEX", 0x1105, 0, kRfcomm, 5},        // OBEX object push
    BluetoothProfile{u"Headset", 0x1108, 0, kRfcomm, 6},     // headset
    BluetoothProfile{u"ActiveSync", 0x1101, 0, kRfcomm, 7},  // serial port
    BluetoothProfile{u"HID", 0x1124, 0x0011, kHidp, 0},      // human interface device, control PSM
    BluetoothProfile{u"PAN", 0x1115, 0x000F, kBnep, 0},      // personal area network user
    BluetoothProfile{u"Handsfree", 0x111E, 0, kRfcomm, 8},   // hands-free
    BluetoothProfile{u"UNKNOWN", 0, 0, 0, 0},
};

}  // namespace

std::span<const BluetoothProfile> BluetoothProfiles() {
    return kProfiles;
}

const BluetoothProfile* FindBluetoothProfile(std::u16string_view key) {
    for (const auto& p : kProfiles)
        if (EqualsNoCase(p.key, key)) return &p;
    return nullptr;
}

}  // namespace ce
