// The stack's registry tree of paired devices:
//   HKEY_LOCAL_MACHINE\software\microsoft\bluetooth\device            DefaultMtu, DefaultAuth, DefaultEncrypt
//   ...\device\<profile>                                              one key per profile in use
//   ...\device\<profile>\<12 lower-case hex digits of the address>    the device's values
// Pairing writes a device's key as the stack does; unpairing deletes it. Trees written by
// hand (.reg import) live beside it: this code reads nothing but its own keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ce {

class Device;

// One device to pair. Values left empty take the stack's choice for the profile (see
// PairedDeviceTree::Pair); a value that is set is written as given.
struct PairingRecord {
    uint64_t address = 0;   // 48-bit device address
    std::u16string name{};  // at most 248 characters, as the air interface allows
    std::u16string profile = u"HID";
    std::optional<std::u16string> portName{};
    std::optional<uint32_t> channel{};
    std::optional<uint32_t> hidSubclass{};
    std::optional<uint32_t> handle{};
    std::optional<uint32_t> active{};
    std::optional<uint32_t> auth{};
    std::optional<uint32_t> encrypt{};
    std::optional<uint32_t> mtu{};
    std::optional<std::u16string> serviceId{};        // braced GUID text
    std::optional<std::vector<uint8_t>> sdpRecord{};  // SDP attribute list
};

class PairedDeviceTree {
public:
    static constexpr std::u16string_view kRoot =
        u"HKEY_LOCAL_MACHINE\\software\\microsoft\\bluetooth\\device";
    static constexpr uint32_t kDefaultMtu = 672;  // L2CAP's default MTU
    static constexpr size_t kMaxName = 248;

    explicit PairedDeviceTree(Device& device) : device_(device) {}

    // Writes the device's key in one transaction, replacing any earlier key of the same
    // address under that profile; creates the root (with its defaults) and the profile key
    // when missing and never changes values already there. Throws std::invalid_argument for
    // an address over 48 bits, an unknown profile or an over-long name.
    //
    // The stack's values, each unless the record gives its own:
    //   name         REG_SZ     the record's name
    //   port_name    REG_SZ     "BHI0:" for HID (the HID driver's stream device), else ""
    //   channel      REG_DWORD  the RFCOMM server channel, or the L2CAP PSM (0x11 for HID)
    //   hid_subclass REG_DWORD  0x580 for HID (class of device: peripheral, pointing), else 0
    //   handle       REG_DWORD  0: no baseband connection yet
    //   active       REG_DWORD  1
    //   auth         REG_DWORD  1 (paired with a passkey)
    //   encrypt      REG_DWORD  1
    //   mtu          REG_DWORD  672
    //   service_id   REG_SZ     the profile's service class UUID, braced ("UNKNOWN": none)
    //   sdp_record   REG_BINARY the profile's service record ("UNKNOWN": none)
    void Pair(const PairingRecord& record);
    // Deletes the device's key; false when it was not paired under that profile.
    bool Unpair(uint64_t address, std::u16string_view profile);
    bool IsPaired(uint64_t address, std::u16string_view profile) const;

    // "%04x%08x" of the address: the device key's name.
    static std::u16string AddressName(uint64_t address);
    // The full path of a device key, as the probe's registry helpers take it.
    static std::u16string DeviceKeyPath(std::u16string_view profile, uint64_t address);

private:
    Device& device_;
};

}  // namespace ce
