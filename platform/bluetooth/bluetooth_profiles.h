// The profile keys under which the stack files its paired devices, and what each profile
// means on the air: its service class and how it is reached (an L2CAP PSM or an RFCOMM
// channel). Pairing uses this to write the values a real stack would.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ce {

struct BluetoothProfile {
    std::u16string_view key;  // the profile key's name, spelled as the stack writes it
    uint16_t serviceClass;    // 16-bit service class UUID; 0 for "UNKNOWN"
    uint16_t l2capPsm;        // nonzero for profiles carried directly on L2CAP
    uint16_t upperProtocol;   // protocol UUID above L2CAP (RFCOMM, HIDP, BNEP)
    uint8_t rfcommChannel;    // the server channel for RFCOMM profiles, else 0
};

std::span<const BluetoothProfile> BluetoothProfiles();
// The profile whose key matches `key` without regard to case; null for any other name.
const BluetoothProfile* FindBluetoothProfile(std::u16string_view key);

}  // namespace ce
