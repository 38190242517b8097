// The Reg* functions on a booted device, pinned as the device documents them.
#include <unistd.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/device.h"
#include "platform/registry/hive.h"
#include "tests/support/device_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Adds no terminator. Callers that want one put the zero into the string and pass its length,
// since a bare literal would lose it.
Bytes Wide(std::u16string_view s) {
    Bytes b(s.size() * 2);
    if (!s.empty()) std::memcpy(b.data(), s.data(), b.size());
    return b;
}

// Adds shorthand for registry calls to the device fixture. The key handles that Create and Open
// give out belong to the test, which closes them itself.
class RegistryTest : public ce::testing::DeviceTest {
protected:
    // Creates (or opens) a key under HKEY_LOCAL_MACHINE; fails the test when it cannot.
    HKEY Create(const char16_t* path, DWORD* disposition = nullptr) {
        // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
        // A failed create therefore lets the test run on.
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  disposition),
                  ERROR_SUCCESS);
        return key;
    }
    // Returns the status unchecked, unlike Create, because many tests expect the open to fail.
    LONG Open(const char16_t* path, HKEY* key, HKEY base = HKEY_LOCAL_MACHINE) {
        return RegOpenKeyExW(base, path, 0, KEY_READ, key);
    }
    // A failed ASSERT here leaves this helper and not the test. The size is in bytes, and a null
    // name is passed on as the default value's name.
    void Set(HKEY key, const char16_t* name, DWORD type, const Bytes& data) {
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }
    std::u16string EnumName(HKEY key, DWORD index) {
        WCHAR name[300];
        DWORD cch = 300;
        return RegEnumKeyExW(key, index, name, &cch, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS
                   ? std::u16string(name, cch)
                   : u"<none>";
    }
};

struct StoredCase {
    const char* what;
    DWORD type;
    Bytes data;
};

// Parameters come in through WithParamInterface because the device fixture is already a test
// class. TestWithParam would bring in the test base a second time.
class RegistryStored : public RegistryTest, public ::testing::WithParamInterface<StoredCase> {};

// Whatever type and size are written come back as written, and the size rules hold at the edge.
TEST_P(RegistryStored, ComesBackAsWrittenWithTheBufferRules) {
    const StoredCase& c = GetParam();
    HKEY key = Create(u"\\Software\\Halvern\\Wanderpad\\1");
    Set(key, u"NumVal", c.type, c.data);
    const DWORD size = static_cast<DWORD>(c.data.size());

    // The odd starting values show that the call really wrote both results. With a null data
    // pointer it reports type and size and still counts as a success.
    DWORD type = 0xBAD, cb = 0xBAD;
    EXPECT_EQ(RegQueryValueExW(key, u"NumVal", nullptr, &type, nullptr, &cb), ERROR_SUCCESS);  // size only
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(cb, size);

    // Eight spare bytes hold a known pattern behind the data. The first of them must stay 0xCD, so
    // a string stored without a terminator comes back without one.
    Bytes buffer(size + 8, 0xCD);
    // The room offered is exactly the data's size, which has to be enough.
    cb = size;
    EXPECT_EQ(RegQueryValueExW(key, u"NumVal", nullptr, &type, buffer.data(), &cb), ERROR_SUCCESS);
    EXPECT_EQ(cb, size);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + size), c.data);
    EXPECT_EQ(buffer[size], 0xCD) << "nothing is added after the data";

    // Empty data is left out because size - 1 would wrap round to the largest DWORD and claim a
    // huge buffer.
    if (size > 0) {
        Bytes small(size, 0xCD);
        cb = size - 1;
        EXPECT_EQ(RegQueryValueExW(key, u"NumVal", nullptr, &type, small.data(), &cb), ERROR_MORE_DATA);
        // On failure the count carries the size that is needed, so a caller can allocate and ask
        // again.
        EXPECT_EQ(cb, size);
        EXPECT_EQ(small, Bytes(size, 0xCD)) << "a short buffer is left as it was";
    }

    WCHAR name[16];
    DWORD cchName = 16;
    cb = size;
    // Index 0 counts on NumVal being the first value of this key. The data follows the same size
    // rule as in the query by name.
    EXPECT_EQ(RegEnumValueW(key, 0, name, &cchName, nullptr, &type, buffer.data(), &cb), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, cchName), u"NumVal");
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(cb, size);
    RegCloseKey(key);
}

// The explicit lengths keep the written zero: "Left Click" is 10 characters and 11 with its
// terminator, so 22 bytes. The two-byte dword, the one-byte string and the type 0x12345 show that
// type and size are stored without being checked against each other.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistryStored,
    ::testing::Values(StoredCase{"Dword", REG_DWORD, {0x2a, 0, 0, 0}},
                      StoredCase{"TwoByteDword", REG_DWORD, {0x2a, 0}},
                      StoredCase{"TerminatedSz", REG_SZ, Wide(std::u16string(u"Left Click\0", 11))},
                      StoredCase{"UnterminatedSz", REG_SZ, Wide(u"abc")}, StoredCase{"OddSz", REG_SZ, {0x41}},
                      StoredCase{"ExpandSz", REG_EXPAND_SZ, Wide(std::u16string(u"%W%\0", 4))},
                      StoredCase{"EmptyBinary", REG_BINARY, {}}, StoredCase{"None", REG_NONE, {1, 2, 3}},
                      StoredCase{"BigEndian", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}},
                      StoredCase{"AnyType", 0x12345, {9, 8, 7}},
                      StoredCase{"Large", REG_BINARY, Bytes(5000, 0x5A)}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(RegistryTest, KeyNamesIgnoreCaseKeepTheFirstSpellingAndAcceptALeadingBackslash) {
    DWORD disposition = 0;
    HKEY key = Create(u"\\Software\\Halvern\\Wanderpad\\Speed", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    Set(key, u"NumVal", REG_DWORD, {5, 0, 0, 0});
    RegCloseKey(key);

    // Besides case, the spellings vary the backslashes: none, one in front and one at the end must
    // lead to the same key.
    const char16_t* spellings[] = {u"Software\\Halvern\\Wanderpad\\Speed",
                                   u"\\SOFTWARE\\halvern\\WANDERPAD\\speed",
                                   u"software\\Halvern\\Wanderpad\\Speed\\"};
    for (const char16_t* path : spellings) {
        HKEY again = nullptr;
        ASSERT_EQ(Open(path, &again), ERROR_SUCCESS);
        DWORD value = 0, cb = 4;
        EXPECT_EQ(RegQueryValueExW(again, u"numval", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &cb),
                  ERROR_SUCCESS);
        EXPECT_EQ(value, 5u);
        RegCloseKey(again);
    }
    // Creating an existing path in capitals opens it and leaves its name alone. The last check
    // lists Software and still finds Halvern as first written.
    HKEY upper = Create(u"SOFTWARE\\HALVERN", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(EnumName(upper, 0), u"Wanderpad");
    RegCloseKey(upper);
    HKEY software = nullptr;
    ASSERT_EQ(Open(u"software", &software), ERROR_SUCCESS);
    EXPECT_EQ(EnumName(software, 0), u"Halvern");
    RegCloseKey(software);
}

// The hive stores names folded by its own rule, which its files depend on; where that rule
// and the runtime's towlower part ways, the hive's decides.
TEST_F(RegistryTest, KeyNamesFoldByTheHivesStoredRule) {
    // The flag says whether opening the second spelling must find the key created under the first.
    struct Case {
        const char16_t* created;
        const char16_t* opened;
        bool same;
    };
    // The first pair changes case in both directions within one name. Unicode's simple
    // lower-casing would join the pairs in the two false rows as well, so those rows matter as
    // much as the true ones: folding more characters would make names equal that are kept apart in
    // stored files.
    const Case cases[] = {
        {u"\u00C9t\u00E9", u"\u00E9T\u00C9", true},  // Latin-1
        {u"\u0141\u0179", u"\u0142\u017A", true},    // Latin Extended-A
        {u"\u0416", u"\u0436", true},                // Cyrillic
        {u"\u03AA", u"\u03CA", true},                // Greek with dialytika
        {u"\uFF21", u"\uFF41", true},                // full-width Latin
        {u"\u0130", u"i", false},                    // dotted capital I stays itself
        {u"\u0386", u"\u03AC", false},               // Greek with tonos
    };
    for (const Case& c : cases) {
        // Prints the first character as a number, 201 for É, because the character itself may not
        // show in the log.
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.created[0]));
        const std::u16string path = std::u16string(u"Software\\Fold\\") + c.created;
        // Closing the handle does not remove the key, so it is there for the next open.
        RegCloseKey(Create(path.c_str()));
        // Starts as null so that the close below is skipped when the open gave no handle.
        HKEY key = nullptr;
        const std::u16string other = std::u16string(u"Software\\Fold\\") + c.opened;
        EXPECT_EQ(Open(other.c_str(), &key) == ERROR_SUCCESS, c.same);
        if (key) RegCloseKey(key);
    }
}

TEST_F(RegistryTest, ValueNamesIgnoreCaseAndKeepTheFirstSpellingAndPlace) {
    HKEY key = Create(u"Software\\V");
    Set(key, u"Param", REG_SZ, Wide(std::u16string(u"a\0", 2)));
    Set(key, u"NumVal", REG_DWORD, {1, 0, 0, 0});
    Set(key, u"PARAM", REG_BINARY, {7});  // overwrites "Param" in place
    WCHAR name[16];
    DWORD cch = 16, type = 0;
    BYTE data[8];
    DWORD cb = sizeof data;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, &type, data, &cb), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, cch), u"Param");
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    // One byte is left where the first write stored four, so overwriting replaces type and length
    // together with the data.
    EXPECT_EQ(cb, 1u);
    // The call has changed the count to 5, the length of Param. Without a reset, NumVal would not
    // fit: it needs 7 with its terminator.
    cch = 16;
    ASSERT_EQ(RegEnumValueW(key, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, cch), u"NumVal");
    cch = 16;
    EXPECT_EQ(RegEnumValueW(key, 2, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegDeleteValueW(key, u"param"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, u"Param", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    // A second deletion finds nothing and says so; it is not quietly accepted.
    EXPECT_EQ(RegDeleteValueW(key, u"param"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, DefaultValueIsNamedByNullOrEmpty) {
    HKEY key = Create(u"Software\\D");
    // Written through a null name and read back through an empty one, so both must mean the same
    // value.
    Set(key, nullptr, REG_DWORD, {3, 0, 0, 0});
    DWORD value = 0, cb = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 3u);
    // The first character is set so that the terminator written for an empty name can be seen.
    WCHAR name[4] = {u'x'};
    DWORD cch = 4;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(cch, 0u);
    EXPECT_EQ(name[0], u'\0');
    RegCloseKey(key);
}

TEST_F(RegistryTest, NullOrEmptySubkeyOpensTheSameKeyAgain) {
    HKEY key = Create(u"Software\\Same");
    Set(key, u"v", REG_DWORD, {1, 0, 0, 0});
    // The cast gives both list entries one type, which the loop's initializer list needs.
    for (const char16_t* sub : {static_cast<const char16_t*>(nullptr), u""}) {
        HKEY again = nullptr;
        ASSERT_EQ(RegOpenKeyExW(key, sub, 0, 0, &again), ERROR_SUCCESS);
        // Opening the same key again gives a separate handle, and each of the two is closed on its
        // own.
        EXPECT_NE(again, key);
        EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
        // Closing the second handle leaves the first working.
        EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    }
    // For a predefined root the answer is the root itself and not a new handle, so nothing is
    // closed for it.
    HKEY root = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, nullptr, 0, 0, &root), ERROR_SUCCESS);
    EXPECT_EQ(root, HKEY_LOCAL_MACHINE);
    RegCloseKey(key);
}

TEST_F(RegistryTest, MissingKeysAndValuesAreNotFound) {
    // Starts from a made-up value to show that a failed open sets the result to null and does not
    // leave old contents behind.
    HKEY key = HKEY(0x1234u);
    EXPECT_EQ(Open(u"Software\\Nowhere", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, HKEY(nullptr));
    HKEY present = Create(u"Software\\Here");
    EXPECT_EQ(RegQueryValueExW(present, u"absent", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Nowhere"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(present);
}

TEST_F(RegistryTest, EnumKeyNeedsRoomForTheTerminator) {
    HKEY key = Create(u"Software\\E");
    HKEY child = Create(u"Software\\E\\Abcde");
    RegCloseKey(child);
    WCHAR name[8];
    // A recognisable filler shows whether the failed call touched the buffer.
    std::fill(std::begin(name), std::end(name), u'#');
    DWORD cch = 5;  // "Abcde" without room for its terminator
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // The count comes back as the name's length without its terminator, so a caller has to add
    // one: 5 characters need room for 6.
    EXPECT_EQ(cch, 5u);
    EXPECT_EQ(name[0], u'#');
    cch = 6;
    FILETIME written{1, 1};
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &cch, nullptr, nullptr, nullptr, &written), ERROR_SUCCESS);
    EXPECT_EQ(cch, 5u);
    EXPECT_EQ(std::u16string(name), u"Abcde");
    cch = 6;
    EXPECT_EQ(RegEnumKeyExW(key, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, EnumValueNeedsRoomForNameAndData) {
    HKEY key = Create(u"Software\\EV");
    Set(key, u"name", REG_BINARY, {1, 2, 3});
    WCHAR name[8] = {u'#'};
    BYTE data[4] = {0xCD, 0xCD, 0xCD, 0xCD};
    // Here the name alone is short: four characters need room for five, while the data would fit.
    // The failed call must leave the name buffer alone.
    DWORD cch = 4, cb = 4;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, data, &cb), ERROR_MORE_DATA);
    EXPECT_EQ(name[0], u'#');
    // Now the name fits and the data lacks one byte. The count returns the 3 bytes needed and the
    // buffer keeps its pattern. Both counts are set again before the calls because they also serve
    // as results.
    cch = 5;
    cb = 2;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, data, &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, 3u);
    EXPECT_EQ(data[0], 0xCD);
    cch = 5;
    cb = 3;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, data, &cb), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, cch), u"name");
    EXPECT_EQ(data[2], 3);
    RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationFollowsCreationOrder) {
    HKEY key = Create(u"Software\\Order");
    // The order b, a, C differs from alphabetical order with or without regard to case, so it can
    // only come from creation.
    for (const char16_t* name : {u"b", u"a", u"C"})
        RegCloseKey(Create((std::u16string(u"Software\\Order\\") + name).c_str()));
    EXPECT_EQ(EnumName(key, 0) + EnumName(key, 1) + EnumName(key, 2), u"baC");
    // Deleting by the name A removes a. Made again, the key goes to the end of the list and does
    // not get its old place back.
    ASSERT_EQ(RegDeleteKeyW(key, u"A"), ERROR_SUCCESS);
    RegCloseKey(Create(u"Software\\Order\\a"));
    EXPECT_EQ(EnumName(key, 0) + EnumName(key, 1) + EnumName(key, 2), u"bCa");
    // Out of order and repeated indexes give the same answers as a walk.
    EXPECT_EQ(EnumName(key, 2), u"a");
    EXPECT_EQ(EnumName(key, 0), u"b");
    EXPECT_EQ(EnumName(key, 0), u"b");
    EXPECT_EQ(EnumName(key, 3), u"<none>");
    RegCloseKey(key);
}

TEST_F(RegistryTest, DeletingAKeyTakesItsSubtreeAndItsHandlesReportIt) {
    // Two handles are opened before the deletion, one on the deepest key and one on its parent, to
    // see what they report afterwards.
    HKEY deep = Create(u"Software\\X\\Y\\Z");
    HKEY y = Create(u"Software\\X\\Y");
    Set(deep, u"v", REG_DWORD, {1, 0, 0, 0});
    // Open handles do not hold up the deletion of a key above them.
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"\\software\\x"), ERROR_SUCCESS);
    HKEY probe = nullptr;
    EXPECT_EQ(Open(u"Software\\X\\Y\\Z", &probe), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(u"Software\\X", &probe), ERROR_FILE_NOT_FOUND);

    // The two errors keep two situations apart: a path that leads nowhere is not found, while a
    // handle that outlived its key reports the key as deleted.
    EXPECT_EQ(RegQueryValueExW(deep, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegSetValueExW(deep, u"v", 0, REG_BINARY, nullptr, 0), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteValueW(deep, u"v"), ERROR_KEY_DELETED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExW(y, u"New", 0, nullptr, 0, 0, nullptr, &sub, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegOpenKeyExW(y, u"Z", 0, 0, &sub), ERROR_KEY_DELETED);
    WCHAR name[8];
    DWORD cch = 8;
    EXPECT_EQ(RegEnumKeyExW(y, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    DWORD count = 0;
    EXPECT_EQ(RegQueryInfoKeyW(y, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    // A key made again with the same name is a new key; the old handles stay dead.
    RegCloseKey(Create(u"Software\\X\\Y\\Z"));
    EXPECT_EQ(RegQueryValueExW(deep, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    // A handle to a deleted key still has to be closed, and closing it succeeds.
    EXPECT_EQ(RegCloseKey(deep), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(y), ERROR_SUCCESS);
    // An empty name stands for the root itself, which may not be deleted.
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, InvalidHandlesAreRefusedByEveryFunction) {
    HKEY closed = Create(u"Software\\Closed");
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    // An event is a live handle of the wrong kind, so looking up the number in the handle table is
    // not enough: the kind has to be checked too.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const HKEY bad[] = {HKEY(nullptr), HKEY(0x12345678u), closed, HKEY(static_cast<uint32_t>(event)),
                        HKEY(0x80000004u)};
    for (HKEY key : bad) {
        SCOPED_TRACE(static_cast<uint32_t>(key));
        HKEY out = nullptr;
        WCHAR name[8];
        DWORD cch = 8, cb = 0;
        EXPECT_EQ(RegOpenKeyExW(key, u"a", 0, 0, &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCreateKeyExW(key, u"a", 0, nullptr, 0, 0, nullptr, &out, nullptr), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueExW(key, u"a", nullptr, nullptr, nullptr, &cb), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegSetValueExW(key, u"a", 0, REG_BINARY, nullptr, 0), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteValueW(key, u"a"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteKeyW(key, u"a"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumKeyExW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &cb, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegFlushKey(key), ERROR_INVALID_HANDLE);
        // The event is kept out of the loop's close, because closing it has its own checks below.
        if (key != HKEY(static_cast<uint32_t>(event))) {
            EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
        }
    }
    EXPECT_EQ(RegCloseKey(HKEY(static_cast<uint32_t>(event))), ERROR_INVALID_HANDLE)
        << "an event is not a key";
    // A wait of zero on an unsignalled event times out only while the handle is valid. A closed
    // one would make the wait fail.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "the event is still open";
    CloseHandle(event);
}

TEST_F(RegistryTest, NamesOverTheDeviceLimitAreRefused) {
    // The limit is tried from both sides, 255 accepted and 256 refused, for key names and value
    // names.
    std::u16string longest(255, u'n'), tooLong(256, u'n');
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (u"Software\\" + tooLong).c_str(), 0, nullptr, 0, 0,
                              nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    // A name that is too long is an invalid parameter even for an open, not merely a key that is
    // missing.
    EXPECT_EQ(Open((u"Software\\" + tooLong).c_str(), &key), ERROR_INVALID_PARAMETER);
    HKEY ok = Create((u"Software\\" + longest).c_str());
    ASSERT_TRUE(ok);
    EXPECT_EQ(RegSetValueExW(ok, tooLong.c_str(), 0, REG_BINARY, nullptr, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExW(ok, longest.c_str(), 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    // The literal stands for a\\b, whose two backslashes enclose an empty key name.
    EXPECT_EQ(RegCreateKeyExW(ok, u"a\\\\b", 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(ok);
}

TEST_F(RegistryTest, QueryInfoCountsAndMeasures) {
    HKEY key = Create(u"Software\\Info");
    RegCloseKey(Create(u"Software\\Info\\Short"));
    RegCloseKey(Create(u"Software\\Info\\Much Longer Name"));
    Set(key, u"v", REG_BINARY, Bytes(10));
    Set(key, u"LongerValueName", REG_DWORD, {1, 0, 0, 0});
    // maxClass starts at 9 so that the expected 0 must have been written by the call.
    DWORD subkeys = 0, maxSub = 0, maxClass = 9, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxSub, &maxClass, &values,
                               &maxName, &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 2u);
    // Name lengths are counted in characters without the terminator: "Much Longer Name" has 16 and
    // LongerValueName has 15. The data maximum is in bytes, here 10 against 4.
    EXPECT_EQ(maxSub, 16u);
    EXPECT_EQ(maxClass, 0u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxName, 15u);
    EXPECT_EQ(maxData, 10u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ArmedFaultsFailOpensCreatesAndWritesAndChangeNothing) {
    HKEY key = Create(u"Software\\Fault");
    Set(key, u"v", REG_DWORD, {1, 0, 0, 0});
    HKEY out = HKEY(0x1234u);
    // Arms a single failure. The open that meets it reports a missing key although the key exists,
    // and clears its result.
    device().Faults().FailNext(ce::fault::kRegistryOpen);
    EXPECT_EQ(Open(u"Software\\Fault", &out), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(out, HKEY(nullptr));
    EXPECT_EQ(Open(u"Software\\Fault", &out), ERROR_SUCCESS) << "one armed failure fails one call";
    RegCloseKey(out);

    // Creating a key passes the same fault point as opening one, but the failure comes out as
    // access denied.
    device().Faults().FailNext(ce::fault::kRegistryOpen);
    EXPECT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Fresh", 0, nullptr, 0, 0, nullptr, &out, nullptr),
        ERROR_ACCESS_DENIED);
    EXPECT_EQ(Open(u"Software\\Fresh", &out), ERROR_FILE_NOT_FOUND) << "the failed create made nothing";

    device().Faults().FailNext(ce::fault::kRegistryWrite);
    BYTE two[4] = {2, 0, 0, 0};
    // The exact error is left open here; what counts is that the call fails and the old value
    // stays.
    EXPECT_NE(RegSetValueExW(key, u"v", 0, REG_DWORD, two, 4), ERROR_SUCCESS);
    DWORD value = 0, cb = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 1u) << "the failed write changed nothing";
    EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_DWORD, two, 4), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, OpenKeysAreHandleTableEntriesAndClosingReleasesThem) {
    // Other device threads (the shell) open and close handles of their own meanwhile.
    auto keys = [&] { return device().Handles().CountOfKind("registry key"); };
    // The test compares with this starting count because the device may hold open keys of its own.
    size_t before = keys();
    HKEY a = Create(u"Software\\H");
    HKEY b = nullptr;
    ASSERT_EQ(Open(u"Software\\H", &b), ERROR_SUCCESS);
    EXPECT_NE(a, b);
    // Two opens of one key count twice, so the table holds one entry per handle and not per key.
    EXPECT_EQ(keys(), before + 2);
    EXPECT_EQ(RegCloseKey(a), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(b), ERROR_SUCCESS);
    EXPECT_EQ(keys(), before);
    // Closing a predefined root succeeds, though it has no entry in the table to release.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ProbeSeesWhatTheApiWrote) {
    HKEY key = Create(u"\\Software\\Halvern\\Wanderpad\\Cursor");
    Set(key, u"NumVal", REG_DWORD, {2, 0, 0, 0});
    RegCloseKey(key);
    // Reads straight from the hive behind the device, with the root's full name, so the API and
    // the hive are shown to share one store.
    EXPECT_EQ(device().Registry().GetDwordAt(u"HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad\\Cursor",
                                             u"NumVal"),
              2u);
    // The other direction: a value put into the hive directly must be visible through the API.
    ASSERT_TRUE(
        device().Registry().SetStringAt(u"HKLM\\Software\\Halvern\\Wanderpad", u"InstallPath", u"\\Tarnbit"));
    ASSERT_EQ(Open(u"Software\\Halvern\\Wanderpad", &key), ERROR_SUCCESS);
    WCHAR path[32];
    DWORD cb = sizeof path;
    EXPECT_EQ(RegQueryValueExW(key, u"InstallPath", nullptr, nullptr, reinterpret_cast<BYTE*>(path), &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(path), u"\\Tarnbit");
    // The size is in bytes and includes the terminator that SetStringAt stored: 8 characters and
    // the zero make 9 code units, so 18 bytes.
    EXPECT_EQ(cb, 18u);
    RegCloseKey(key);
}

// Boots the device on a folder, so that its registry can outlive one run of the device.
class RegistryPersistTest : public ce::testing::DeviceTest {
protected:
    ce::DeviceConfig Config() override {
        ce::DeviceConfig config;
        config.folder = folder_;
        return config;
    }
    // The base class takes the device down first, and only then is the folder it was using
    // removed.
    void TearDown() override {
        DeviceTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("wanderpad-regpersist-" + std::to_string(getpid()));
};

TEST_F(RegistryPersistTest, ChangesSurviveARestartOfTheDevice) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Software\\Halvern\\Wanderpad\\1", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD value = 11;
    ASSERT_EQ(RegSetValueExW(key, u"NumVal", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The configuration is built again from the same member, so the new device finds the folder of
    // the old one. The key handle was closed before, and the test opens a fresh one afterwards.
    Reboot(Config());
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\Software\\Halvern\\Wanderpad\\1", 0, 0, &key),
              ERROR_SUCCESS);
    // Cleared first, so the 11 checked below can come only from the registry and not from the
    // earlier write.
    value = 0;
    DWORD cb = 4, type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"NumVal", nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 11u);
    RegCloseKey(key);
}

}  // namespace
