// The stack's paired-device tree: what pairing writes, what unpairing removes, and how it
// lives beside trees written by hand.
#include "platform/bluetooth/paired_devices.h"
#include "platform/registry/hive.h"
#include "platform/registry/reg_file.h"
#include "tests/bluetooth/bluetooth_fixture.h"

namespace bt_test {
namespace {

namespace bt = ce::probe::bt;

// Export starts at this key, so a comparison covers the defaults, the profile keys and the device
// keys below it, and nothing else in the registry.
constexpr std::u16string_view kRoot = u"HKEY_LOCAL_MACHINE\\software\\microsoft\\bluetooth\\device";
// The address the mouse has unless a test changes it; as a key name it reads 00025b0a3c7e.
constexpr uint64_t kMouse = 0x00025B0A3C7Eull;

class PairingTest : public BluetoothTest {
protected:
    ce::Hive& Hive() { return device().Registry(); }
    // Comparing the tree as text is stricter than reading single values: an extra value, a changed
    // type or a different order fails too.
    std::string Export() { return ce::ExportRegText(Hive(), kRoot); }
};

// The whole tree one mouse's pairing leaves on a device that had none.
constexpr const char* kMouseTree = R"(Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\software\microsoft\bluetooth\device]
"DefaultMtu"=dword:000002a0
"DefaultAuth"=dword:00000000
"DefaultEncrypt"=dword:00000000

[HKEY_LOCAL_MACHINE\software\microsoft\bluetooth\device\HID]

[HKEY_LOCAL_MACHINE\software\microsoft\bluetooth\device\HID\00025b0a3c7e]
"name"="Bluetooth Mouse"
"port_name"="BHI0:"
"channel"=dword:00000011
"hid_subclass"=dword:00000580
"handle"=dword:00000000
"active"=dword:00000001
"auth"=dword:00000001
"encrypt"=dword:00000001
"mtu"=dword:000002a0
"service_id"="{00001124-0000-1000-8000-00805f9b34fb}"
"sdp_record"=hex:35,1a,09,00,01,35,03,19,11,24,09,00,04,35,0d,35,06,19,01,00,\
  09,00,11,35,03,19,00,11
)";

TEST_F(PairingTest, PairingTheMouseWritesExactlyTheStacksTree) {
    bt::PairMouse();
    EXPECT_EQ(Export(), kMouseTree);
    EXPECT_TRUE(bt::IsPaired(kMouse));
    auto events = Events("bluetooth");
    // One pairing is one event, however many keys and values it writes.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text("op"), "pair");
    EXPECT_EQ(events[0].Text("address"), "00025b0a3c7e");
    EXPECT_EQ(events[0].Text("profile"), "HID");
}

// What the program's discovery does: enumerate the profile key, read typed values.
TEST_F(PairingTest, TheDeviceKeyReadsBackThroughTheRegistryApi) {
    // The address has leading zeros, and the key name must keep them: 12 digits in lower case, as
    // the enumeration below expects.
    bt::Pair({.address = 0x0011223344AAull, .name = u"Pocket Mouse"});
    HKEY hid{};
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\microsoft\\bluetooth\\device\\HID", 0, 0, &hid),
              ERROR_SUCCESS);
    WCHAR name[50];
    DWORD cch = 50;
    ASSERT_EQ(RegEnumKeyExW(hid, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"0011223344aa");
    // The first call replaced the buffer size in cch with the length of the name, 12, so the size
    // has to be set again before the next call.
    cch = 50;
    EXPECT_EQ(RegEnumKeyExW(hid, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    HKEY dev{};
    // Opens the key by the name from the first enumeration, relying on the second call, which
    // found nothing, having left the buffer alone.
    ASSERT_EQ(RegOpenKeyExW(hid, name, 0, 0, &dev), ERROR_SUCCESS);
    DWORD type = 0, value = 0, size = 4;
    ASSERT_EQ(RegQueryValueExW(dev, u"active", nullptr, &type, (LPBYTE)&value, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(value, 1u);
    // Room for the longest name that pairing accepts, 248 characters, and its terminator.
    WCHAR text[249];
    size = sizeof text;
    ASSERT_EQ(RegQueryValueExW(dev, u"name", nullptr, &type, (LPBYTE)text, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    // The size is in bytes and counts the terminator: 12 characters and a null at 2 bytes each
    // make 26.
    EXPECT_EQ(size, sizeof(u"Pocket Mouse"));
    EXPECT_EQ(std::u16string(text), u"Pocket Mouse");
    RegCloseKey(dev);
    RegCloseKey(hid);
}

TEST_F(PairingTest, GivenValuesReplaceTheStacksChoices) {
    // Given values are stored as they stand, without a check of their sense: a service id that is
    // no GUID and an empty record are both taken.
    bt::Pair({.address = 0x0A0B0C0D0E0Full,
              .name = u"Odd",
              .profile = u"hid",  // matched without regard to case, written as the stack spells it
              .portName = u"COM9:",
              .channel = 300,
              .active = 0,
              .auth = 0,
              .mtu = 48,
              .serviceId = u"{not a guid}",
              .sdpRecord = std::vector<uint8_t>{}});
    const std::u16string key = bt::DeviceKeyPath(0x0A0B0C0D0E0Full);
    // The path has HID in capitals although the record said "hid", and DeviceKeyPath assumes that
    // profile when none is passed.
    EXPECT_EQ(key, std::u16string(kRoot) + u"\\HID\\0a0b0c0d0e0f");
    EXPECT_EQ(Hive().GetStringAt(key, u"port_name"), u"COM9:");
    EXPECT_EQ(Hive().GetDwordAt(key, u"channel"), 300u);
    EXPECT_EQ(Hive().GetDwordAt(key, u"active"), 0u);
    EXPECT_EQ(Hive().GetDwordAt(key, u"auth"), 0u);
    // The record did not set encrypt, so the stack's own choice of 1 stays, beside an auth that
    // was set to 0.
    EXPECT_EQ(Hive().GetDwordAt(key, u"encrypt"), 1u);
    EXPECT_EQ(Hive().GetDwordAt(key, u"mtu"), 48u);
    EXPECT_EQ(Hive().GetStringAt(key, u"service_id"), u"{not a guid}");
    auto sdp = Hive().GetValueAt(key, u"sdp_record");
    // An empty record is not the same as none: the value must exist and hold no bytes, whereas a
    // device of unknown kind gets no such value at all.
    ASSERT_TRUE(sdp);
    EXPECT_EQ(sdp->type, uint32_t(REG_BINARY));
    EXPECT_TRUE(sdp->data.empty());
}

// What the stack should choose for a profile when the caller gives no more than an address and a
// name. The protocols are compared with the end of sdp_record; the bytes before them are not
// checked.
struct ProfileCase {
    std::u16string profile;
    uint32_t channel;
    std::u16string serviceId;
    std::vector<uint8_t> protocols;  // the ProtocolDescriptorList's value
};

TEST_F(PairingTest, OtherProfilesGetTheirOwnServiceAndChannel) {
    const ProfileCase cases[] = {
        {u"Headset",
         6,
         u"{00001108-0000-1000-8000-00805f9b34fb}",
         {0x35, 0x0C, 0x35, 0x03, 0x19, 0x01, 0x00, 0x35, 0x05, 0x19, 0x00, 0x03, 0x08, 0x06}},
        {u"PAN",
         0x0F,
         u"{00001115-0000-1000-8000-00805f9b34fb}",
         {0x35, 0x0D, 0x35, 0x06, 0x19, 0x01, 0x00, 0x09, 0x00, 0x0F, 0x35, 0x03, 0x19, 0x00, 0x0F}},
    };
    // Both profiles use the same address. Their keys do not collide, because a device key lies
    // under the key of its profile.
    for (const auto& c : cases) {
        bt::Pair({.address = 0x1234, .name = u"Thing", .profile = c.profile});
        const std::u16string key = bt::DeviceKeyPath(0x1234, c.profile);
        EXPECT_EQ(Hive().GetDwordAt(key, u"channel"), c.channel);
        // The subclass and the port name belong to the HID profile: here they are still written,
        // but as 0 and as empty text, where the mouse has 0x580 and BHI0:.
        EXPECT_EQ(Hive().GetDwordAt(key, u"hid_subclass"), 0u);
        EXPECT_EQ(Hive().GetStringAt(key, u"port_name"), u"");
        EXPECT_EQ(Hive().GetStringAt(key, u"service_id"), c.serviceId);
        auto sdp = Hive().GetValueAt(key, u"sdp_record");
        ASSERT_TRUE(sdp);
        const auto& d = sdp->data;
        // The list must be shorter than the record, which also keeps the iterator arithmetic below
        // inside the vector.
        ASSERT_GT(d.size(), c.protocols.size());
        EXPECT_EQ(std::vector<uint8_t>(d.end() - static_cast<long>(c.protocols.size()), d.end()),
                  c.protocols);
    }
    // A device of unknown kind has no service to record.
    bt::Pair({.address = 0x99, .name = u"Mystery", .profile = u"UNKNOWN"});
    EXPECT_FALSE(Hive().GetValueAt(bt::DeviceKeyPath(0x99, u"UNKNOWN"), u"service_id"));
    EXPECT_FALSE(Hive().GetValueAt(bt::DeviceKeyPath(0x99, u"UNKNOWN"), u"sdp_record"));
}

TEST_F(PairingTest, ExistingDefaultsAndProfileKeysAreKept) {
    Hive().SetDwordAt(kRoot, u"DefaultMtu", 100);
    // A marker under a key spelled in lower case; it will show whether pairing reuses that key or
    // makes its own.
    Hive().SetDwordAt(std::u16string(kRoot) + u"\\hid", u"DefaultAuth", 1);
    bt::PairMouse();
    EXPECT_EQ(Hive().GetDwordAt(kRoot, u"DefaultMtu"), 100u);
    EXPECT_EQ(Hive().GetDwordAt(kRoot, u"DefaultAuth"), 0u);  // the missing ones are added
    auto root = Hive().OpenPath(kRoot);
    ASSERT_TRUE(root);
    EXPECT_EQ(Hive().SubkeyNames(*root), (std::vector<std::u16string>{u"hid"}));  // not a second "HID"
    // Read through the other spelling: finding the 1 shows that lookups ignore case and that
    // pairing kept the key with its values.
    EXPECT_EQ(Hive().GetDwordAt(std::u16string(kRoot) + u"\\HID", u"DefaultAuth"), 1u);
    EXPECT_TRUE(bt::IsPaired(kMouse));
}

TEST_F(PairingTest, PairingAgainReplacesTheWholeKey) {
    bt::PairMouse();
    // One value the stack does not write and one that it does, both wrong. Overwriting values in
    // place would mend "active" but leave "stale" behind, so the export matches only if the old
    // key is deleted first.
    Hive().SetDwordAt(bt::DeviceKeyPath(kMouse), u"stale", 1);
    Hive().SetDwordAt(bt::DeviceKeyPath(kMouse), u"active", 0);
    bt::PairMouse();
    EXPECT_EQ(Export(), kMouseTree);
}

TEST_F(PairingTest, UnpairingRemovesOnlyTheDeviceKey) {
    bt::PairMouse();
    bt::Pair({.address = 0x0011223344AAull, .name = u"Other"});
    EXPECT_TRUE(bt::UnpairMouse());
    EXPECT_FALSE(bt::IsPaired(kMouse));
    EXPECT_TRUE(bt::IsPaired(0x0011223344AAull));
    // The defaults stay although the device that first brought them is gone, since they belong to
    // the tree and not to one pairing.
    EXPECT_TRUE(Hive().GetDwordAt(kRoot, u"DefaultMtu"));
    EXPECT_FALSE(bt::UnpairMouse());
    auto events = Events("bluetooth");
    // Two pairings and two unpairings. The second unpairing finds nothing to remove, yet it is
    // traced, with ok set to false.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].Text("op"), "unpair");
    EXPECT_TRUE(std::get<bool>(events[2].Find("ok")->value));
    EXPECT_FALSE(std::get<bool>(events[3].Find("ok")->value));
}

TEST_F(PairingTest, BadPairingsAreRefusedAndWriteNothing) {
    // Each record breaks one rule: an address of 2^48, one past the largest 48-bit value; a
    // profile the stack does not know; and a name of 249 characters, one over the limit.
    const ce::PairingRecord bad[] = {
        {.address = 0x1000000000000ull, .name = u"Too wide"},
        {.address = 1, .name = u"Nowhere", .profile = u"Mouse"},
        {.address = 1, .name = std::u16string(249, u'n')},
    };
    for (const auto& r : bad) EXPECT_THROW(bt::Pair(r), std::invalid_argument);
    // Not even the root key may exist. Checking has to come before the first write, or a refused
    // pairing would leave the defaults behind.
    EXPECT_FALSE(Hive().OpenPath(kRoot));
    EXPECT_TRUE(Events("bluetooth").empty());
    bt::Pair({.address = 1, .name = std::u16string(248, u'n')});  // the longest name fits
    EXPECT_TRUE(bt::IsPaired(1));
}

// A tree written by hand (with entries no stack would write) and the stack's own coexist.
TEST_F(PairingTest, HandWrittenTreesLiveBesideTheStacks) {
    // The first key has blanks and extra text around its address, and values of the wrong types;
    // the second is an address of 11 digits, one short. Pairing must leave both alone.
    auto imported = ce::ImportRegText(Hive(), R"(REGEDIT4

[HKEY_LOCAL_MACHINE\software\microsoft\bluetooth\device\HID\  0011223344AA trailing]
"name"=dword:00000005
"active"="yes"

[HKEY_LOCAL_MACHINE\software\microsoft\bluetooth\device\HID\0011223344A]
"active"=dword:00000001
)",
                                      "hand.reg");
    ASSERT_TRUE(imported) << imported.error;
    bt::PairMouse();
    auto hid = Hive().OpenPath(std::u16string(kRoot) + u"\\HID");
    ASSERT_TRUE(hid);
    // The names come in the order the keys were made, not sorted: by spelling, 00025b0a3c7e would
    // stand before 0011223344A.
    EXPECT_EQ(Hive().SubkeyNames(*hid),
              (std::vector<std::u16string>{u"  0011223344AA trailing", u"0011223344A", u"00025b0a3c7e"}));
    EXPECT_EQ(Hive().GetDwordAt(std::u16string(kRoot) + u"\\HID\\  0011223344AA trailing", u"name"), 5u);
    EXPECT_TRUE(bt::UnpairMouse());
    // The two keys written by hand remain; unpairing took away the mouse's key and not its
    // neighbours.
    EXPECT_EQ(Hive().SubkeyNames(*hid).size(), 2u);
}

}  // namespace
}  // namespace bt_test
