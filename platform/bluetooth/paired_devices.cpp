/*
 * Writes, deletes and looks up the registry keys of paired devices. Pair validates the record and
 * settles all values before it opens a hive transaction; inside it, Check turns an error code into
 * an exception so that no half-written key remains. Pair, Unpair and IsPaired all build the key's
 * name with AddressName, so they agree on where a device lives.
 */
#include "platform/bluetooth/paired_devices.h"

#include <cstdio>
#include <span>
#include <stdexcept>

#include "ce/registry.h"
#include "platform/bluetooth/bluetooth_profiles.h"
#include "platform/bluetooth/sdp_record.h"
#include "platform/kernel/device.h"
#include "platform/registry/hive.h"

namespace ce {

namespace {

constexpr uint64_t kAddressMask = 0xFFFFFFFFFFFFull;

const BluetoothProfile& ProfileOrThrow(std::u16string_view key) {
    const BluetoothProfile* profile = FindBluetoothProfile(key);
    if (!profile) throw std::invalid_argument("unknown Bluetooth profile key: " + Utf16ToUtf8(key));
    return *profile;
}

// The span points at the caller's variable and owns nothing, so it must be used while that
// variable lives.
std::span<const uint8_t> Dword(const uint32_t& value) {
    return {reinterpret_cast<const uint8_t*>(&value), sizeof value};  // little-endian, as on the device
}

// The vector starts zeroed and one character longer than the text, which supplies the terminator:
// "A" gives 41 00 00 00, and empty text gives two zero bytes.
std::vector<uint8_t> Sz(std::u16string_view text) {
    std::vector<uint8_t> bytes((text.size() + 1) * sizeof(char16_t));
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(text[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    return bytes;
}

// Every call below reports failure as a device error code; inside the transaction any
// failure must undo the whole pairing.
void Check(long error, const char* what) {
    if (error != ERROR_SUCCESS) throw std::runtime_error(std::string("pairing: cannot ") + what);
}

// A value already present under the name wins, whatever its type or number.
void SetIfAbsent(Hive& hive, Hive::KeyId key, std::u16string_view name, uint32_t value) {
    RegValue existing;
    if (hive.QueryValue(key, name, &existing) == ERROR_SUCCESS) return;
    Check(hive.SetValue(key, name, REG_DWORD, Dword(value)), "write a default");
}

}  // namespace

// Always 12 digits with leading zeros, so 0x1122334455 becomes "001122334455". Bits above the 48th
// are masked off.
std::u16string PairedDeviceTree::AddressName(uint64_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x%08x", static_cast<unsigned>((address >> 32) & 0xFFFF),
                  static_cast<unsigned>(address & 0xFFFFFFFF));
    return std::u16string(text, text + 12);
}

std::u16string PairedDeviceTree::DeviceKeyPath(std::u16string_view profile, uint64_t address) {
    return std::u16string(kRoot) + u"\\" + std::u16string(profile) + u"\\" + AddressName(address);
}

void PairedDeviceTree::Pair(const PairingRecord& r) {
    if (r.address > kAddressMask) throw std::invalid_argument("a Bluetooth address has 48 bits");
    if (r.name.size() > kMaxName)
        throw std::invalid_argument("a Bluetooth device name has at most 248 characters");
    const BluetoothProfile& profile = ProfileOrThrow(r.profile);
    const bool hid = profile.key == u"HID";

    const std::u16string portName = r.portName.value_or(hid ? u"BHI0:" : u"");
    // An RFCOMM channel of 0 means the profile has none, and the L2CAP PSM is written instead.
    const uint32_t channel =
        r.channel.value_or(profile.rfcommChannel ? profile.rfcommChannel : profile.l2capPsm);
    const uint32_t hidSubclass = r.hidSubclass.value_or(hid ? 0x580 : 0);
    std::optional<std::u16string> serviceId = r.serviceId;
    // A profile without a service class leaves this unset, and then no service_id value is
    // written.
    if (!serviceId && profile.serviceClass) serviceId = ServiceUuidText(profile.serviceClass);
    std::vector<uint8_t> sdp = r.sdpRecord ? *r.sdpRecord : BuildSdpRecord(profile);
    // A record supplied by the caller is written even when empty; an empty one from BuildSdpRecord
    // means the profile has no service, and the value is left out.
    const bool writeSdp = r.sdpRecord.has_value() || !sdp.empty();

    Hive& hive = device_.Registry();
    hive.Atomically([&] {
        Hive::KeyId root = 0, profileKey = 0, key = 0;
        bool created = false;
        // The same tree as kRoot without the hive's name, because the root is passed as an id
        // here.
        Check(hive.Create(Hive::RootId(HKEY_LOCAL_MACHINE.value), u"software\\microsoft\\bluetooth\\device",
                          u"", &root, &created),
              "create the device tree");
        SetIfAbsent(hive, root, u"DefaultMtu", kDefaultMtu);
        SetIfAbsent(hive, root, u"DefaultAuth", 0);
        SetIfAbsent(hive, root, u"DefaultEncrypt", 0);
        // An existing profile key keeps the spelling it was created with.
        Check(hive.Create(root, profile.key, u"", &profileKey, &created), "create the profile key");
        const std::u16string name = AddressName(r.address);
        // The old key goes first so that values this pairing does not write, such as service_id or
        // sdp_record, cannot survive from an earlier one. A missing key is the normal case of a
        // first pairing.
        const long deleted = hive.DeleteKey(profileKey, name);
        if (deleted != ERROR_FILE_NOT_FOUND) Check(deleted, "replace the earlier pairing");
        Check(hive.Create(profileKey, name, u"", &key, &created), "create the device key");

        auto sz = [&](std::u16string_view value, std::u16string_view text) {
            Check(hive.SetValue(key, value, REG_SZ, Sz(text)), "write a text value");
        };
        auto dword = [&](std::u16string_view value, uint32_t number) {
            Check(hive.SetValue(key, value, REG_DWORD, Dword(number)), "write a number value");
        };
        sz(u"name", r.name);
        sz(u"port_name", portName);
        dword(u"channel", channel);
        dword(u"hid_subclass", hidSubclass);
        dword(u"handle", r.handle.value_or(0));
        dword(u"active", r.active.value_or(1));
        dword(u"auth", r.auth.value_or(1));
        dword(u"encrypt", r.encrypt.value_or(1));
        dword(u"mtu", r.mtu.value_or(kDefaultMtu));
        if (serviceId) sz(u"service_id", *serviceId);
        if (writeSdp) Check(hive.SetValue(key, u"sdp_record", REG_BINARY, sdp), "write the service record");
    });
    // Recorded after the transaction, so a pairing that threw leaves no "pair" entry.
    device_.TraceLog().Record(
        "bluetooth",
        {{"op", "pair"}, {"address", AddressName(r.address)}, {"profile", profile.key}, {"name", r.name}});
}

bool PairedDeviceTree::Unpair(uint64_t address, std::u16string_view profileKey) {
    const BluetoothProfile& profile = ProfileOrThrow(profileKey);
    const bool removed = device_.Registry().DeleteKeyAt(DeviceKeyPath(profile.key, address));
    // Traced even when there was no key to delete; "ok" tells the two cases apart.
    device_.TraceLog().Record(
        "bluetooth",
        {{"op", "unpair"}, {"address", AddressName(address)}, {"profile", profile.key}, {"ok", removed}});
    return removed;
}

// Tests only that the key exists; the "active" value inside it plays no part.
bool PairedDeviceTree::IsPaired(uint64_t address, std::u16string_view profile) const {
    return device_.Registry().OpenPath(DeviceKeyPath(profile, address)).has_value();
}

}  // namespace ce
