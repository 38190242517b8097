// "Open Program" and "Open Applet" bindings take their texts from a picker: what the page
// asks the picker for, and what it stores for each answer.
#include "tests/ui/page_unit_fixture.h"
#include "tests/ui/scripted_picker.h"

namespace {

using ui_test::PageUnitTest;
using ui_test::ScriptedPicker;

// Makes choices on a page that lives in the test's own thread, while a scripted picker counts its
// openings, keeps what it was asked for and answers with the target and arguments set by the test.
// The outcome is checked in SettingsTable and, through Stored, in the registry. The answer has to
// be set before ChooseEntry, whose sent message returns only after the page has handled the
// choice. Button entry n has its record at SettingsTable[n + 1] and its key is named n + 1.
const int kButtonListId = 817;
const int kActionListId = 819;

// Turns every outcome into a text, so one comparison tells them apart: "<no key>", "<no value>",
// "#" and a digit for a DWORD, or else the stored text itself.
std::u16string Stored(const char16_t* key, const char16_t* name) {
    HKEY k;
    std::u16string path = std::u16string(u"\\Software\\Halvern\\Wanderpad\\") + key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return u"<no key>";
    WCHAR text[300] = {};
    DWORD size = sizeof text, type = 0;
    LONG r = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS) return u"<no value>";
    if (type == REG_DWORD) {
        DWORD value = 0;
        memcpy(&value, text, sizeof value);
        // Keeps the last decimal digit only: 9 reads as "#9" and 10 as "#0". Expected values need
        // the same % 10.
        return u"#" + std::u16string(1, static_cast<char16_t>(u'0' + value % 10));
    }
    return text;
}

class PickerChoiceTest : public PageUnitTest {
protected:
    void SetUp() override {
        PageUnitTest::SetUp();
        // The script outlives a single test, so old answers and the count of openings would
        // otherwise carry over.
        ScriptedPicker() = ui_test::PickerScript();
    }
};

TEST_F(PickerChoiceTest, ThePageAsksEachPickerWithItsTitleFilterAndStrip) {
    struct Case {
        int action;
        bool applet;
        std::u16string title, filter, strip;
    } cases[] = {
        {9, false, u"Add Shortcut or Program", u"exe.|knl.", u"\\Program Files\\Wanderpad\\Images\\imgBrowseShortcuts.jpg"},
        {10, true, u"Add Applet", u"lpc.", u"\\Program Files\\Wanderpad\\Images\\imgBrowseApplets.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // The count runs on from case to case, so each case compares with its own starting value.
        int before = ScriptedPicker().openings;
        ChooseEntry(actionList, kActionListId, c.action);
        EXPECT_EQ(ScriptedPicker().openings, before + 1);
        EXPECT_EQ(ScriptedPicker().applet, c.applet);
        EXPECT_EQ(ScriptedPicker().title, c.title);
        EXPECT_EQ(ScriptedPicker().filter, c.filter);
        EXPECT_EQ(ScriptedPicker().iconStrip, c.strip);
    }
}

TEST_F(PickerChoiceTest, APickedTargetIsStoredWithItsArguments) {
    struct Case {
        const char* what;
        int button, action;
        std::u16string target, arguments;
        // False when the target is empty or a text is too long: 254 characters of target are kept,
        // 255 are refused, and so are 259 of arguments.
        bool stored;
    } cases[] = {
        {"applet for the right button", 2, 10, u"cplmain.cpl,23", u"", true},
        {"program with arguments", 1, 9, u"\\Windows\\calc.exe", u"-m 2", true},
        {"cancelled", 4, 9, u"", u"ignored", false},
        {"254 characters fit", 3, 9, std::u16string(254, u'a'), u"", true},
        {"255 characters would be cut", 0, 9, std::u16string(255, u'b'), u"", false},
        {"arguments too long", 0, 10, u"x.cpl,1", std::u16string(259, u'c'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Button 0 appears in two cases, so each case starts from fresh records and, at its end,
        // deletes its key.
        for (int slot = 1; slot <= 5; ++slot) SettingsTable[slot] = SettingRecord();
        // A marker: an accepted answer must replace it, a refused one must leave it alone.
        wcscpy(SettingsTable[c.button + 1].Param, u"before");
        ChooseEntry(buttonList, kButtonListId, c.button);
        ScriptedPicker().target = c.target;
        ScriptedPicker().arguments = c.arguments;
        ChooseEntry(actionList, kActionListId, c.action);
        std::u16string key(1, static_cast<char16_t>(u'1' + c.button));
        if (c.stored) {
            EXPECT_EQ(SettingsTable[c.button + 1].NumVal, c.action);
            EXPECT_EQ(std::u16string(SettingsTable[c.button + 1].Param), c.target);
            EXPECT_EQ(std::u16string(SettingsTable[c.button + 1].Param2), c.arguments);
            EXPECT_EQ(Stored(key.c_str(), u"Param"), c.target);
            EXPECT_EQ(Stored(key.c_str(), u"Param2"), c.arguments);
            EXPECT_EQ(Stored(key.c_str(), u"NumVal"), std::u16string(u"#") + char16_t(u'0' + c.action % 10));
        } else {
            EXPECT_EQ(SettingsTable[c.button + 1].NumVal, 0) << "the binding stays";
            EXPECT_EQ(std::u16string(SettingsTable[c.button + 1].Param), u"before");
            // No key at all means that a refused answer wrote nothing, not even the number.
            EXPECT_EQ(Stored(key.c_str(), u"NumVal"), u"<no key>");
        }
        // Whatever came of it, the list keeps showing the chosen action.
        EXPECT_EQ(SendMessageW(actionList, CB_GETCURSEL, 0, 0), c.action);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, (u"\\Software\\Halvern\\Wanderpad\\" + key).c_str());
    }
}

TEST_F(PickerChoiceTest, OtherActionsKeepTheTextsTheBindingHeld) {
    ScriptedPicker().target = u"\\Windows\\solitare.exe";
    ScriptedPicker().arguments = u"-deal";
    ChooseEntry(actionList, kActionListId, 9);
    // Action 15 needs no target, so the picker stays closed and only the number changes; both
    // texts from action 9 remain stored.
    ChooseEntry(actionList, kActionListId, 15);  // "Show Desktop"
    EXPECT_EQ(ScriptedPicker().openings, 1);
    EXPECT_EQ(Stored(u"1", u"Param"), u"\\Windows\\solitare.exe");
    EXPECT_EQ(Stored(u"1", u"Param2"), u"-deal");
    EXPECT_EQ(SettingsTable[1].NumVal, 15);
}

}  // namespace
