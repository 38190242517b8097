// Typing as a user does: each character through the key of the device's keyboard that types
// it, or, for a character no key types, as the input panel sends it (WM_CHAR alone).
#include "platform/probe/keyboard_probe.h"
#include "tests/gwes/gwes_fixture.h"

namespace {

using gwes_test::GwesTest;
using gwes_test::Log;

struct KeyCase {
    char16_t c;
    int vk;  // 0: no key types it
    bool shift;
};

class KeyForTest : public GwesTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyForTest, TheKeyThatTypesACharacter) {
    const KeyCase& k = GetParam();
    auto key = ce::probe::KeyFor(k.c);
    if (!k.vk) {
        EXPECT_FALSE(key) << static_cast<int>(k.c);
        return;
    }
    ASSERT_TRUE(key) << static_cast<int>(k.c);
    EXPECT_EQ(key->vk, k.vk) << static_cast<int>(k.c);
    EXPECT_EQ(key->shift, k.shift) << static_cast<int>(k.c);
}

INSTANTIATE_TEST_SUITE_P(
    UsLayout, KeyForTest,
    ::testing::Values(KeyCase{u'a', 'A', false}, KeyCase{u'A', 'A', true}, KeyCase{u'z', 'Z', false},
                      KeyCase{u'7', '7', false}, KeyCase{u'!', '1', true}, KeyCase{u' ', VK_SPACE, false},
                      // The main block before the number pad: '.' and '*' as a user types them.
                      KeyCase{u'.', VK_OEM_PERIOD, false}, KeyCase{u'*', '8', true},
                      KeyCase{u'\\', VK_OEM_5, false}, KeyCase{u'|', VK_OEM_5, true},
                      KeyCase{u':', VK_OEM_1, true}, KeyCase{u'_', VK_OEM_MINUS, true},
                      KeyCase{u'"', VK_OEM_7, true}, KeyCase{0xE9, 0, false} /* e acute */,
                      KeyCase{0x20AC, 0, false} /* euro */));

class TypingTest : public GwesTest {
protected:
    // Types one character as the runner does, each event handled before the next.
    static void Type(char16_t c) {
        if (auto key = ce::probe::KeyFor(c)) {
            if (key->shift) keybd_event(VK_SHIFT, 0, 0, 0);
            keybd_event(key->vk, 0, 0, 0);
            keybd_event(key->vk, 0, KEYEVENTF_KEYUP, 0);
            if (key->shift) keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
        } else {
            EXPECT_TRUE(ce::probe::SendCharacter(c));
        }
        ce::probe::RunFor(10);
        Pump();
    }
    static std::vector<WPARAM> Characters(HWND hwnd) {
        std::vector<WPARAM> out;
        for (const auto& s : Log().Named(WM_CHAR, hwnd)) out.push_back(s.wParam);
        return out;
    }
};

TEST_F(TypingTest, KeysAndInputPanelCharactersReachTheFocusedWindowInOrder) {
    HWND page = Make(WS_VISIBLE, u"Page");
    HWND field = MakeAt(WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, page, 7);
    Pump();
    SetFocus(field);
    Pump();
    Log().Clear();
    for (char16_t c : std::u16string(u"Hi \u00e9!")) Type(c);
    EXPECT_EQ(Characters(field), (std::vector<WPARAM>{u'H', u'i', u' ', 0xE9, u'!'}));
    EXPECT_TRUE(Characters(page).empty());
    // A key goes down and up around its character; the input panel's character comes alone.
    std::vector<UINT> keyMessages;
    for (UINT m : Log().Of(field))
        if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR) keyMessages.push_back(m);
    std::vector<UINT> want = {
        WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP,  // Shift, H
        WM_KEYDOWN, WM_CHAR,    WM_KEYUP,                     // i
        WM_KEYDOWN, WM_CHAR,    WM_KEYUP,                     // space
        WM_CHAR,                                              // e acute, from the input panel
        WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP,  // Shift, 1
    };
    EXPECT_EQ(keyMessages, want);
    auto sent = Events("character");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Number("code"), 0xE9);
    EXPECT_EQ(sent[0].Number("hwnd"), static_cast<int64_t>(field.value));
}

TEST_F(TypingTest, WithNothingFocusedTheForegroundWindowGetsIt) {
    HWND page = Make(WS_VISIBLE, u"Page");
    Pump();
    SetFocus(nullptr);
    Log().Clear();
    Type(0x20AC);
    EXPECT_EQ(Characters(page), (std::vector<WPARAM>{0x20AC}));
    DestroyWindow(page);
    Pump();
}

}  // namespace
