// Paired-device discovery over the Bluetooth stack's registry tree.
#include "link/discovery.h"

#include <windows.h>

#include "tests/support/device_fixture.h"

namespace {

using ce::testing::DeviceTest;

// Builds a registry tree of paired devices as REGEDIT4 text, runs the discovery code over it and
// checks what comes out. EnumPairedDevices hands each device record to a visitor, which copies it
// into the shared vector below, while FindPairedMouse leaves its result in the globals MouseFound
// and SelectedMouse. Because these and the cached StackDefaults outlive a single test, the fixture
// resets them before each one. A test therefore writes its keys first, then enumerates or selects,
// and only then reads the vector or the globals.
std::vector<PairedDevice> visited;

// Copies the record by value and clears sdp_record in the copy, because that data is only there
// during the visit and must not be followed later. Returning 1 keeps the enumeration going; 0
// would end the current profile.
LONG Record(DWORD, const PairedDevice* device) {
    PairedDevice copy = *device;
    copy.sdp_record = nullptr;
    visited.push_back(copy);
    return 1;
}

class DiscoveryTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        visited.clear();
        // A pass keeps the defaults that an earlier one has read, so without this reset the values
        // of one test would leak into the next.
        StackDefaults = StackDefaultsRecord{};
        // Has to follow the assignment above, which would overwrite the -1.
        for (auto& p : StackDefaults.profiles) p.mtu = -1;
        MouseFound = 0;
        // A selected record stays allocated after its test, so it is released here and the pointer
        // cleared before anything can use or free the old block again.
        if (SelectedMouse) LocalFree(SelectedMouse);
        SelectedMouse = nullptr;
    }
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but runs
    // on.
    void Tree(const std::string& body) {
        ASSERT_TRUE(ImportReg("REGEDIT4\n\n" + body, "stack.reg"));
    }
    // Ends with the newline after the key header, so that value lines can be appended directly.
    // Two calls in a row produce a device key without values.
    static std::string Key(const std::string& profile, const std::string& name) {
        return "[HKEY_LOCAL_MACHINE\\software\\microsoft\\bluetooth\\device\\" + profile + "\\" + name +
               "]\n";
    }
    // Prints the upper 16 and the lower 32 bits separately: 0x0011223344AA gives "0011" and
    // "223344aa". The twelve digits and the terminator fit into the 16 bytes.
    static std::string Address(ULONGLONG a) {
        char text[16];
        std::snprintf(text, sizeof text, "%04x%08x", (unsigned)((a >> 32) & 0xFFFF), (unsigned)a);
        return text;
    }
};

TEST_F(DiscoveryTest, AnActiveHidDeviceIsSelected) {
    Tree(Key("HID", "0011223344AA") + "\"active\"=dword:00000001\n\"name\"=\"Travel Mouse\"\n");
    FindPairedMouse();
    ASSERT_TRUE(MouseFound);
    ASSERT_NE(SelectedMouse, nullptr);
    EXPECT_EQ(SelectedMouse->address, 0x0011223344AAull);
    EXPECT_EQ(Address(SelectedMouse->address), "0011223344aa");
    EXPECT_EQ(SelectedMouse->profile, kHidProfile);
    EXPECT_EQ(std::u16string(SelectedMouse->name), u"Travel Mouse");
    // The key carries no value for this flag, so a device counts as trusted when nothing is said
    // about it.
    EXPECT_TRUE(SelectedMouse->flags & PAIRED_TRUSTED);
    EXPECT_EQ(SelectedMouse->sdp_record, nullptr);
}

// Leading spaces, lower-case digits and text after a space are accepted. The three accepted names
// are different registry keys with the same address, and each is visited, since equal addresses
// are not merged.
TEST_F(DiscoveryTest, KeyNamesMustBeTwelveHexDigits) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"0011223344AA", true},   {"  0011223344aa", true}, {"0011223344Aa extra", true},
        {"0011223344A", false},   {"0011223344AAB", false}, {"0011223344AG", false},
        {"0011223344AA-", false}, {"x0011223344AA", false},
    };
    std::string tree;
    for (const auto& c : cases) tree += Key("HID", c.name) + "\"active\"=dword:00000001\n";
    Tree(tree);
    EnumPairedDevices(0, Record);
    size_t accepted = 0;
    // Each bool adds 0 or 1, which makes 3 for this table.
    for (const auto& c : cases) accepted += c.accepted;
    EXPECT_EQ(visited.size(), accepted);
    for (const auto& d : visited) EXPECT_EQ(d.address, 0x0011223344AAull);
}

TEST_F(DiscoveryTest, OnlyTheLastActiveHidDeviceIsSelected) {
    Tree(Key("Headset", "AAAAAAAAAAAA") + "\"active\"=dword:00000001\n" + Key("HID", "000000000001") +
         "\"active\"=dword:00000001\n" + Key("HID", "000000000002") + "\"active\"=dword:00000001\n" +
         Key("HID", "000000000003") + "\"active\"=dword:00000000\n" + Key("HID", "000000000004") +
         "\"name\"=\"inactive\"\n");
    FindPairedMouse();
    ASSERT_TRUE(MouseFound);
    // Devices 1 and 2 are both active, so the later one replaces the earlier. Device 3 has active
    // set to 0 and device 4 has no such value; neither displaces device 2, and the active headset
    // is not considered.
    EXPECT_EQ(SelectedMouse->address, 2u);
}

TEST_F(DiscoveryTest, InactiveOrOtherProfilesSelectNothing) {
    Tree(Key("HID", "000000000001") + "\"active\"=dword:00000000\n" + Key("Headset", "000000000002") +
         "\"active\"=dword:00000001\n" + Key("UNKNOWN", "000000000003") + "\"active\"=dword:00000001\n");
    FindPairedMouse();
    EXPECT_FALSE(MouseFound);
    // Enumeration does not filter as selection does: the inactive device and the one under an
    // unknown profile name are visited too, the latter with profile -1.
    EnumPairedDevices(0, Record);
    ASSERT_EQ(visited.size(), 3u);
    EXPECT_EQ(visited[0].profile, 5);
    EXPECT_EQ(visited[1].profile, 7);
    EXPECT_EQ(visited[2].profile, -1);
}

TEST_F(DiscoveryTest, DefaultsComeFromTheStackAndTheProfile) {
    // Three levels are set up. The stack asks for auth, encryption and an mtu of 0x2a0, the HID
    // profile names only an mtu of 0x30, and the second HID device has its own auth and an mtu of
    // 0x10.
    Tree(
        "[HKEY_LOCAL_MACHINE\\software\\microsoft\\bluetooth\\device]\n\"DefaultAuth\"=dword:00000001\n"
        "\"DefaultEncrypt\"=dword:00000001\n\"DefaultMtu\"=dword:000002a0\n"
        "[HKEY_LOCAL_MACHINE\\software\\microsoft\\bluetooth\\device\\HID]\n\"DefaultMtu\"=dword:00000030\n" +
        Key("HID", "000000000001") + Key("HID", "000000000002") +
        "\"auth\"=dword:00000001\n\"mtu\"=dword:00000010\n" + Key("UNKNOWN", "000000000003"));
    EnumPairedDevices(0, Record);
    ASSERT_EQ(visited.size(), 3u);
    // The profile's missing DefaultAuth still replaces the stack-wide one.
    EXPECT_FALSE(visited[0].flags & PAIRED_AUTH);
    EXPECT_FALSE(visited[0].flags & PAIRED_ENCRYPT);
    // With no mtu of its own, the device takes the profile's 0x30 and not the stack's 0x2a0.
    EXPECT_EQ(visited[0].mtu, 0x30);
    EXPECT_TRUE(visited[1].flags & PAIRED_AUTH);
    EXPECT_EQ(visited[1].mtu, 0x10);
    // The unknown profile has no defaults of its own to put in place of the stack's, so all three
    // stack-wide values reach this device.
    EXPECT_TRUE(visited[2].flags & PAIRED_AUTH);
    EXPECT_TRUE(visited[2].flags & PAIRED_ENCRYPT);
    EXPECT_EQ(visited[2].mtu, 0x2a0);
}

TEST_F(DiscoveryTest, ValuesOfTheWrongTypeOrSizeCountAsAbsent) {
    // These lengths lie on either side of the limit: 248 characters are kept whole, while 249 give
    // an empty name and not a shortened one.
    std::string name248(248, 'n'), name249(249, 'n');
    Tree(Key("HID", "000000000001") + "\"channel\"=dword:00000000\n\"name\"=\"" + name248 + "\"\n" +
         Key("HID", "000000000002") + "\"channel\"=dword:0000012c\n\"name\"=\"" + name249 + "\"\n" +
         Key("HID", "000000000003") + "\"channel\"=hex:05,00\n\"active\"=\"1\"\n\"port_name\"=\"COM5:\"\n" +
         "\"hid_subclass\"=dword:00000580\n\"handle\"=dword:00000042\n");
    EnumPairedDevices(0, Record);
    ASSERT_EQ(visited.size(), 3u);
    // A channel of 0 ends up as the same 252 that an unusable value gives for the third device.
    EXPECT_EQ(visited[0].channel, 252);
    EXPECT_EQ(std::u16string(visited[0].name).size(), 248u);
    // Only the low byte is kept: 0x12c is 300, and 300 - 256 = 44.
    EXPECT_EQ(visited[1].channel, 44);
    EXPECT_EQ(std::u16string(visited[1].name), u"");
    EXPECT_EQ(visited[2].channel, 252);
    // The value is the text "1" and not a dword, so it does not make the device active.
    EXPECT_FALSE(visited[2].flags & PAIRED_ACTIVE);
    EXPECT_EQ(std::u16string(visited[2].port_name), u"COM5:");
    EXPECT_EQ(visited[2].hid_subclass, 0x580u);
    EXPECT_EQ(visited[2].handle, 0x42u);
}

// Hex digits may be in either case, but both braces and the exact length of each group are
// required, and nothing may follow the closing brace.
TEST_F(DiscoveryTest, ServiceIdsParseOnlyInTheirBracedForm) {
    const struct {
        const char16_t* text;
        bool ok;
    } cases[] = {
        {u"{00001124-0000-1000-8000-00805F9B34FB}", true},
        {u"{00001124-0000-1000-8000-00805f9b34fb}", true},
        {u"{00001124-0000-1000-8000-00805F9b34fB}", true},
        {u"{00001124-0000-1000-8000-00805F9B34FB", false},
        {u"{00001124-0000-1000-8000-00805F9B34FB}x", false},
        {u"{0001124-0000-1000-8000-00805F9B34FB}", false},
        {u"{00001124-000-1000-8000-00805F9B34FB}", false},
        {u"{00001124-0000-1000-800-00805F9B34FB}", false},
        {u"{00001124-0000-1000-8000-00805F9B34F}", false},
        {u"00001124-0000-1000-8000-00805F9B34FB", false},
    };
    for (const auto& c : cases) {
        GUID id{};
        EXPECT_EQ(ParseServiceId(c.text, &id) != FALSE, c.ok) << ce::Utf16ToUtf8(c.text);
        if (c.ok) {
            EXPECT_EQ(id.Data1, 0x1124u);
            EXPECT_EQ(id.Data3, 0x1000);
            EXPECT_EQ(id.Data4[0], 0x80);
            EXPECT_EQ(id.Data4[7], 0xFB);
        }
    }
    // The same rule seen through enumeration: the second id lacks its closing brace, so that
    // device is still visited but its service_id stays zero.
    Tree(Key("HID", "000000000001") + "\"service_id\"=\"{00001124-0000-1000-8000-00805F9B34FB}\"\n" +
         Key("HID", "000000000002") + "\"service_id\"=\"{00001124-0000-1000-8000-00805F9B34FB\"\n");
    EnumPairedDevices(0, Record);
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_EQ(visited[0].service_id.Data1, 0x1124u);
    EXPECT_EQ(visited[1].service_id.Data1, 0u);
}

// Unlike Record, this keeps the sdp_record pointer in the copy, so the bytes are read here, during
// the visit. Index 2 is the third byte of the imported 35,03,35,09,00.
LONG CheckSdp(DWORD, const PairedDevice* device) {
    visited.push_back(*device);
    if (device->sdp_record) {
        EXPECT_EQ(device->sdp_record[2], 0x35);
    }
    return 1;
}

TEST_F(DiscoveryTest, SdpRecordsAreCopiedForTheVisitOnly) {
    Tree(Key("HID", "000000000001") + "\"sdp_record\"=hex:35,03,35,09,00\n");
    EnumPairedDevices(0, CheckSdp);
    ASSERT_EQ(visited.size(), 1u);
    // The pointer is compared with null and not followed, because the data behind it belongs to
    // the visit that has ended.
    EXPECT_NE(visited[0].sdp_record, nullptr);
    EXPECT_EQ(visited[0].sdp_record_size, 5u);
    visited.clear();
    // Armed directly before the pass, so that the allocation that fails is one made by the
    // enumeration. The size still reads 5 with a null pointer, so a visitor has to test the
    // pointer and not the size.
    device().Faults().FailNext(ce::fault::kAlloc);
    EnumPairedDevices(0, CheckSdp);
    ASSERT_EQ(visited.size(), 1u) << "the record is still visited without its SDP data";
    EXPECT_EQ(visited[0].sdp_record, nullptr);
    EXPECT_EQ(visited[0].sdp_record_size, 5u);
}

TEST_F(DiscoveryTest, AnUnpairedMouseIsGoneAtTheNextPass) {
    Tree(Key("HID", "0011223344AA") + "\"active\"=dword:00000001\n");
    FindPairedMouse();
    ASSERT_TRUE(MouseFound);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, TEXT("software\\microsoft\\bluetooth\\device\\HID\\0011223344AA"));
    FindPairedMouse();
    EXPECT_FALSE(MouseFound);
    // SelectedMouse alone does not tell whether a mouse is paired; MouseFound is what the second
    // pass clears.
    EXPECT_NE(SelectedMouse, nullptr) << "the earlier copy stays held";
}

TEST_F(DiscoveryTest, NoStackTreeSelectsNothing) {
    FindPairedMouse();
    EXPECT_FALSE(MouseFound);
    EXPECT_EQ(SelectedMouse, nullptr);
}

TEST_F(DiscoveryTest, AVisitorThatStopsSkipsTheRestOfThatProfileOnly) {
    Tree(Key("HID", "000000000001") + Key("HID", "000000000002") + Key("PAN", "000000000003"));
    // Returning 0 at the first HID device skips the second one, but the PAN profile is still
    // entered, which leaves addresses 1 and 3.
    EnumPairedDevices(0, [](DWORD, const PairedDevice* d) -> LONG {
        visited.push_back(*d);
        return 0;
    });
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_EQ(visited[0].address, 1u);
    EXPECT_EQ(visited[1].address, 3u);
}

// Writes one device key with a text value given as raw UTF-16 (terminator and all).
void PutDeviceText(const char16_t* key, const char16_t* name, const std::u16string& raw) {
    HKEY k = NULL;
    DWORD disposition = 0;
    std::u16string path = std::u16string(u"software\\microsoft\\bluetooth\\device\\HID\\") + key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, &disposition),
              ERROR_SUCCESS);
    // The size comes from the whole string, embedded terminators included, so a test decides
    // exactly which bytes are stored, even after the first terminator.
    ASSERT_EQ(RegSetValueExW(k, name, 0, REG_SZ, (const BYTE*)raw.data(), (DWORD)(raw.size() * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(k);
}

// The port name holds 15 characters and its terminator; a longer one reads as empty and
// writes nothing past the field.
TEST_F(DiscoveryTest, APortNameLongerThanItsFieldReadsAsEmpty) {
    // This name has 15 characters and just fits; the one below has 16.
    PutDeviceText(u"000000000001", u"port_name", std::u16string(u"COM123456789ABC") + u'\0');
    PutDeviceText(u"000000000002", u"port_name", std::u16string(u"COM123456789ABCD") + u'\0');
    EnumPairedDevices(0, Record);
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_EQ(std::u16string(visited[0].port_name), u"COM123456789ABC");
    EXPECT_EQ(std::u16string(visited[1].port_name), u"");
    EXPECT_EQ(visited[1].address, 2u) << "the field after the port name is untouched";
}

// A service id value of 128 bytes or more is not looked at, even when it starts with a
// well-formed id.
TEST_F(DiscoveryTest, AServiceIdOfAHundredAndTwentyEightBytesIsIgnored) {
    const std::u16string id = u"{00001124-0000-1000-8000-00805F9B34FB}";
    // The id has 38 characters and its terminator makes 39, so 25 filler characters bring it to 64
    // units. The shorter value gets 24, and its id is still read because the text ends at the
    // embedded terminator.
    std::u16string padded = id + u'\0';
    padded.resize(64, u'x');  // 128 bytes in all
    std::u16string shorter = id + u'\0';
    shorter.resize(63, u'x');  // 126 bytes
    PutDeviceText(u"000000000001", u"service_id", padded);
    PutDeviceText(u"000000000002", u"service_id", shorter);
    EnumPairedDevices(0, Record);
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_EQ(visited[0].service_id.Data1, 0u);
    EXPECT_EQ(visited[1].service_id.Data1, 0x1124u);
}

TEST_F(DiscoveryTest, TheStacksDefaultsAreReadOncePerProcess) {
    const std::string root = "[HKEY_LOCAL_MACHINE\\software\\microsoft\\bluetooth\\device]\n";
    // A device under an unknown profile is used because its mtu comes straight from the stack-wide
    // default, with no profile value to hide a change.
    Tree(root + "\"DefaultMtu\"=dword:000002a0\n" + Key("UNKNOWN", "000000000001"));
    EnumPairedDevices(0, Record);
    Tree(root + "\"DefaultMtu\"=dword:00000100\n");
    EnumPairedDevices(0, Record);
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_EQ(visited[0].mtu, 0x2a0);
    EXPECT_EQ(visited[1].mtu, 0x2a0) << "a later change of the defaults is not seen";
}

TEST_F(DiscoveryTest, AnyNonzeroActiveValueCountsAsActive) {
    Tree(Key("HID", "000000000002") + "\"active\"=dword:00000002\n");
    FindPairedMouse();
    ASSERT_TRUE(MouseFound);
    EXPECT_EQ(SelectedMouse->address, 2u);
}

// After the twelve digits only the end of the name or a space may follow.
TEST_F(DiscoveryTest, ATabAfterTheTwelveDigitsIsNotAnAddress) {
    // The name values tell which key was visited: only "space" may turn up.
    PutDeviceText(u"0011223344AA\tx", u"name", std::u16string(u"tab") + u'\0');
    PutDeviceText(u"0011223344AB x", u"name", std::u16string(u"space") + u'\0');
    EnumPairedDevices(0, Record);
    ASSERT_EQ(visited.size(), 1u);
    EXPECT_EQ(std::u16string(visited[0].name), u"space");
}

}  // namespace
