// The service record a stack keeps for a paired device: the SDP attribute list (service
// class and protocol stack) in its wire encoding, and the service's 128-bit UUID as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ce {

struct BluetoothProfile;

// The record of `profile`'s service: a data-element sequence of attribute id / value pairs
// (ServiceClassIDList and ProtocolDescriptorList). Empty for a profile without a service.
std::vector<uint8_t> BuildSdpRecord(const BluetoothProfile& profile);

// A 16-bit service class on the Bluetooth base UUID, in the braced lower-case text form
// "{0000xxxx-0000-1000-8000-00805f9b34fb}".
std::u16string ServiceUuidText(uint16_t serviceClass);

}  // namespace ce
