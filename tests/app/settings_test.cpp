// The settings store: one registry key per slot, read back as earlier runs wrote it.
#include "app/settings.h"

#include <windows.h>

#include "tests/support/device_fixture.h"

namespace {

using ce::testing::DeviceTest;

// record, param and param2 are the buffers LoadSetting fills. GoogleTest builds a new fixture for
// each test, so they start zeroed every time.
class SettingsTest : public DeviceTest {
protected:
    void Import(const std::string& body) {
        ASSERT_TRUE(ImportReg("REGEDIT4\n\n" + body, "settings.reg"));
    }
    // Opens for reading, so the question never creates the key; any failure to open counts as
    // absent.
    bool KeyExists(const WCHAR* path) {
        HKEY key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
    SettingRecord record{};
    WCHAR param[MAX_PATH] = {};
    WCHAR param2[MAX_PATH] = {};
};

TEST_F(SettingsTest, MissingKeysLoadNothingAndCreateNothing) {
    for (int slot = 1; slot <= 9; ++slot) {
        // A marker that no default uses, set again on each pass, so a failed load that touched the
        // record would show.
        record.NumVal = 1234;
        EXPECT_EQ(LoadSetting(slot, &record, param, param2), 0) << slot;
        EXPECT_EQ(record.NumVal, 1234) << "nothing is written on failure";
    }
    EXPECT_FALSE(KeyExists(TEXT("\\Software\\Halvern\\Wanderpad")));
    const LONG defaults[] = {0, 0, 1, 2, 3, 4, 2, 0, 0, 0};
    for (int slot = 1; slot <= 9; ++slot) EXPECT_EQ(DefaultSettingValue(slot), defaults[slot]) << slot;
}

TEST_F(SettingsTest, SavingWritesAllThreeValuesWithTheirExactSizes) {
    // Text sizes are bytes with the terminating null: 14 characters give (14 + 1) * 2 = 30, and an
    // empty text gives 2.
    ASSERT_EQ(SaveSetting(3, 10, TEXT("cplmain.cpl,23"), TEXT("")), 1);
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Halvern\\Wanderpad\\3"), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    BYTE data[600];
    DWORD type = 0, size = sizeof(data);
    ASSERT_EQ(RegQueryValueExW(key, TEXT("Param"), NULL, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 30u);
    // RegQueryValueExW overwrote size with the length it returned, so the full capacity is set
    // again; otherwise the next query would be offered 30 bytes.
    size = sizeof(data);
    ASSERT_EQ(RegQueryValueExW(key, TEXT("Param2"), NULL, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 2u);
    DWORD number = 0;
    size = sizeof(number);
    ASSERT_EQ(RegQueryValueExW(key, TEXT("NumVal"), NULL, &type, (LPBYTE)&number, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(number, 10u);
    RegCloseKey(key);

    ASSERT_EQ(LoadSetting(3, &record, param, param2), 1);
    EXPECT_EQ(record.NumVal, 10);
    EXPECT_EQ(std::u16string(param), u"cplmain.cpl,23");
    EXPECT_EQ(std::u16string(param2), u"");
}

TEST_F(SettingsTest, TheSwitchKeysAreCrossedAsStored) {
    // Slot 7 is stored under AutoStart and slot 8 under ShowTray. Checking that ShowTray is still
    // absent after the first save pins the direction. Changing either name would cut the program
    // off from settings already stored.
    ASSERT_EQ(SaveSetting(7, 1, TEXT(""), TEXT("")), 1);
    EXPECT_TRUE(KeyExists(TEXT("\\Software\\Halvern\\Wanderpad\\AutoStart")));
    EXPECT_FALSE(KeyExists(TEXT("\\Software\\Halvern\\Wanderpad\\ShowTray")));
    ASSERT_EQ(SaveSetting(8, 1, TEXT(""), TEXT("")), 1);
    EXPECT_TRUE(KeyExists(TEXT("\\Software\\Halvern\\Wanderpad\\ShowTray")));
    ASSERT_EQ(SaveSetting(6, 5, TEXT(""), TEXT("")), 1);
    EXPECT_TRUE(KeyExists(TEXT("\\Software\\Halvern\\Wanderpad\\Speed")));
    ASSERT_EQ(SaveSetting(9, 14, TEXT(""), TEXT("")), 1);
    EXPECT_TRUE(KeyExists(TEXT("\\Software\\Halvern\\Wanderpad\\Cursor")));
}

TEST_F(SettingsTest, SlotsOutsideOneToNineAreRefused) {
    for (int slot : {0, 10, -1}) {
        EXPECT_EQ(SaveSetting(slot, 1, TEXT("x"), TEXT("y")), 0);
        EXPECT_EQ(LoadSetting(slot, &record, param, param2), 0);
    }
    EXPECT_FALSE(KeyExists(TEXT("\\Software\\Halvern\\Wanderpad\\0")));
    EXPECT_FALSE(KeyExists(TEXT("\\Software\\Halvern\\Wanderpad\\10")));
}

struct StoredCase {
    const char* name;
    std::string values;
    LONG numVal;
    std::u16string param;
};

TEST_F(SettingsTest, MalformedValuesReadAsMissing) {
    // An existing key loads with result 1 even when its values are unusable. Each value stands
    // alone: a number that is not a four-byte REG_DWORD reads as -1, a text that is not REG_SZ as
    // empty, and the other value is kept.
    const StoredCase cases[] = {
        {"dword", "\"NumVal\"=dword:00000007\n\"Param\"=\"\\\\Windows\\\\calc.exe\"\n", 7,
         u"\\Windows\\calc.exe"},
        {"number as text", "\"NumVal\"=\"7\"\n", -1, u""},
        {"two-byte binary number", "\"NumVal\"=hex:07,00\n", -1, u""},
        {"eight-byte number", "\"NumVal\"=hex(4):07,00,00,00,00,00,00,00\n", -1, u""},
        {"missing number", "\"Param\"=\"x\"\n", -1, u"x"},
        {"expandable text", "\"NumVal\"=dword:00000001\n\"Param\"=hex(2):41,00,00,00\n", 1, u""},
        {"binary text", "\"NumVal\"=dword:00000001\n\"Param\"=hex:41,00,00,00\n", 1, u""},
    };
    for (const auto& c : cases) {
        // An import adds to what the key holds, so without the delete the Param of the first case
        // would still be there in the second. On the first pass there is nothing to delete and the
        // result is ignored.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, TEXT("Software\\Halvern\\Wanderpad\\2"));
        Import("[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad\\2]\n" + c.values);
        ASSERT_EQ(LoadSetting(2, &record, param, param2), 1) << c.name;
        EXPECT_EQ(record.NumVal, c.numVal) << c.name;
        EXPECT_EQ(std::u16string(param), c.param) << c.name;
    }
}

TEST_F(SettingsTest, LongTextsAreCutToTheRecordsCapacity) {
    std::u16string longText(259, u'a');
    HKEY key;
    DWORD disposition;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Halvern\\Wanderpad\\1"), 0, NULL, 0,
                              KEY_ALL_ACCESS, NULL, &key, &disposition),
              ERROR_SUCCESS);
    // 259 characters and the null are 520 bytes, the most that is read; the record then keeps 254
    // of them. One character more makes 522 bytes, and the whole text reads as empty.
    RegSetValueExW(key, TEXT("Param"), 0, REG_SZ, (const BYTE*)longText.c_str(), (DWORD)(260 * 2));
    std::u16string tooLong(260, u'b');
    RegSetValueExW(key, TEXT("Param2"), 0, REG_SZ, (const BYTE*)tooLong.c_str(), (DWORD)(261 * 2));
    RegCloseKey(key);
    SettingRecord& slot = SettingsTable[1];
    ASSERT_EQ(LoadSetting(1, &slot, slot.Param, slot.Param2), 1);
    EXPECT_EQ(std::u16string(slot.Param), std::u16string(254, u'a'));
    EXPECT_EQ(std::u16string(slot.Param2), u"") << "over 520 bytes reads as empty";
}

TEST_F(SettingsTest, VocabularyTablesHoldTheirNamesInOrder) {
    EXPECT_EQ(ButtonNames.count, 5);
    EXPECT_EQ(std::u16string(ButtonNames.names[4]), u"Wheel Down");
    EXPECT_EQ(ActionNames.count, 17);
    EXPECT_EQ(std::u16string(ActionNames.names[0]), u"Left Click");
    EXPECT_EQ(std::u16string(ActionNames.names[8]), u"Tap and Hold");
    EXPECT_EQ(std::u16string(ActionNames.names[16]), u"Switch Task");
    EXPECT_EQ(std::u16string(SpeedLabels[2]), u"0.5X");
    EXPECT_EQ(std::u16string(SpeedLabels[10]), u"8X");
    EXPECT_EQ(std::u16string(CursorNames[13]), u"Smilie");
    // The tables are flat: a four-byte count and then fixed-width names of two-byte characters, 4
    // + 5 * 30 * 2 = 304 and 4 + 17 * 20 * 2 = 684. An action's index in its table is the number a
    // binding stores.
    EXPECT_EQ(sizeof(ButtonNames), 4u + 5 * 30 * 2);
    EXPECT_EQ(sizeof(ActionNames), 4u + 17 * 20 * 2);
}

}  // namespace
