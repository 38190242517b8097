/*
 * Encodes a profile's service as SDP data elements, working from the inside out. Each level's body
 * is finished first, because Sequence must write its length in front of it.
 */
#include "platform/bluetooth/sdp_record.h"

#include <cstdio>
#include <stdexcept>

#include "platform/bluetooth/bluetooth_profiles.h"

namespace ce {

namespace {

constexpr uint16_t kServiceClassIdList = 0x0001;
constexpr uint16_t kProtocolDescriptorList = 0x0004;
constexpr uint16_t kL2cap = 0x0100;

// Data element headers: type in the top five bits, size index in the low three.
constexpr uint8_t kUint8 = 0x08;
constexpr uint8_t kUint16 = 0x09;
constexpr uint8_t kUuid16 = 0x19;
constexpr uint8_t kSequence8 = 0x35;  // sequence with a one-byte length

using Bytes = std::vector<uint8_t>;

// The value goes high byte first: header 0x19 with 0x0100 gives 19 01 00.
void Put16(Bytes& out, uint8_t header, uint16_t value) {
    out.push_back(header);
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// The length byte counts the body without the two header bytes, so 255 is the longest body.
Bytes Sequence(const Bytes& body) {
    if (body.size() > 0xFF) throw std::length_error("SDP sequence too long for a one-byte length");
    Bytes out{kSequence8, static_cast<uint8_t>(body.size())};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

void Append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

}  // namespace

std::vector<uint8_t> BuildSdpRecord(const BluetoothProfile& profile) {
    if (profile.serviceClass == 0) return {};
    Bytes classes;
    Put16(classes, kUuid16, profile.serviceClass);

    Bytes l2cap;
    Put16(l2cap, kUuid16, kL2cap);
    // The PSM is a parameter inside L2CAP's own sequence. With PSM 0x11 that sequence is 35 06 19
    // 01 00 09 00 11.
    if (profile.l2capPsm) Put16(l2cap, kUint16, profile.l2capPsm);
    Bytes protocols = Sequence(l2cap);
    if (profile.upperProtocol) {
        Bytes upper;
        Put16(upper, kUuid16, profile.upperProtocol);
        if (profile.rfcommChannel) upper.insert(upper.end(), {kUint8, profile.rfcommChannel});
        Append(protocols, Sequence(upper));
    }

    Bytes attributes;
    Put16(attributes, kUint16, kServiceClassIdList);
    Append(attributes, Sequence(classes));
    Put16(attributes, kUint16, kProtocolDescriptorList);
    // The layers stand side by side, L2CAP first, and this outer sequence makes them one attribute
    // value.
    Append(attributes, Sequence(protocols));
    return Sequence(attributes);
}

std::u16string ServiceUuidText(uint16_t serviceClass) {
    char text[40];
    // The text is 38 characters plus terminator; 0x1124 gives
    // "{00001124-0000-1000-8000-00805f9b34fb}".
    std::snprintf(text, sizeof text, "{0000%04x-0000-1000-8000-00805f9b34fb}", serviceClass);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace ce
