/*
 * Hands a character to the keyboard code, either to find its key and Shift state or to post it
 * directly.
 */
#include "platform/probe/keyboard_probe.h"

#include "platform/gwes/keyboard.h"

namespace ce::probe {

std::optional<KeyStroke> KeyFor(char16_t c) {
    int vk = 0;
    bool shift = false;
    if (!KeyForCharacter(c, &vk, &shift)) return std::nullopt;
    return KeyStroke{static_cast<uint8_t>(vk), shift};
}

bool SendCharacter(char16_t c) {
    return PostCharacter(c);
}

}  // namespace ce::probe
