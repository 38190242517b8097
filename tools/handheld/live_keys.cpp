/*
 * Finds the key for one character by trying letters, digits, punctuation and shifted digits in
 * turn, and keeps no state.
 */
#include "tools/handheld/live_keys.h"

#include <windows.h>

namespace handheld {

std::optional<KeyStroke> StrokeOf(char32_t c) {
    // A letter's key code is its capital, so 'a' and 'A' share a key and differ in Shift.
    if (c >= U'a' && c <= U'z') return KeyStroke{static_cast<int>(c - U'a' + 'A'), false};
    if (c >= U'A' && c <= U'Z') return KeyStroke{static_cast<int>(c), true};
    if (c >= U'0' && c <= U'9') return KeyStroke{static_cast<int>(c), false};
    struct Row {
        char32_t plain, shifted;
        int vk;
    };
    static const Row kRows[] = {
        {U' ', 0, VK_SPACE},        {U';', U':', VK_OEM_1},      {U'=', U'+', VK_OEM_PLUS},
        {U',', U'<', VK_OEM_COMMA}, {U'-', U'_', VK_OEM_MINUS},  {U'.', U'>', VK_OEM_PERIOD},
        {U'/', U'?', VK_OEM_2},     {U'`', U'~', VK_OEM_3},      {U'[', U'{', VK_OEM_4},
        {U'\\', U'|', VK_OEM_5},    {U']', U'}', VK_OEM_6},      {U'\'', U'"', VK_OEM_7},
    };
    for (const Row& r : kRows) {
        if (c == r.plain) return KeyStroke{r.vk, false};
        // Space has 0 here; unguarded, a null character would match as Shift+Space.
        if (r.shifted && c == r.shifted) return KeyStroke{r.vk, true};
    }
    static const char32_t kShiftedDigits[] = U")!@#$%^&*(";
    // The index is the digit: '%' at 5 gives '5'.
    for (int d = 0; d < 10; ++d)
        if (c == kShiftedDigits[d]) return KeyStroke{'0' + d, true};
    return std::nullopt;
}

}  // namespace handheld
