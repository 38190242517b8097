// Typing on the device as a user does: a character goes in through the key that types it on
// the device's keyboard, or, when no key types it, as the input panel sends it.
#pragma once

#include <cstdint>
#include <optional>

namespace ce::probe {

struct KeyStroke {
    uint8_t vk = 0;
    bool shift = false;  // pressed with Shift held
};

// The key (US layout) that types `c`; none for a character no key types.
std::optional<KeyStroke> KeyFor(char16_t c);
// WM_CHAR to the focused window of the foreground window's thread, as the input panel sends a
// character it has no key for; false when no window is in front.
bool SendCharacter(char16_t c);

}  // namespace ce::probe
